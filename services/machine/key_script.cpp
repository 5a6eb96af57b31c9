// Keyboard script playback.
#include "machine/key_script.h"

#include <algorithm>
#include <utility>

#include "machine/key_queue.h"

namespace velmo {
namespace {

bool Before(long readNumber, long waitStep, const ScriptedKey& key) {
  return readNumber < key.readNumber || (readNumber == key.readNumber && waitStep < key.waitStep);
}

}  // namespace

KeyScriptPlayer::KeyScriptPlayer(std::vector<ScriptedKey> keys) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(), [](const ScriptedKey& a, const ScriptedKey& b) {
    return Before(a.readNumber, a.waitStep, b);
  });
}

void KeyScriptPlayer::Collect(KeyQueue& queue, long readNumber, long waitStep) {
  while (next_ < keys_.size() && !Before(readNumber, waitStep, keys_[next_])) {
    queue.Push(keys_[next_].key);
    ++next_;
  }
}

}  // namespace velmo
