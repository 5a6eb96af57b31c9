// Keyboard script playback: each key becomes waiting just before its read.
#include "hosts/headless/host.h"

#include <algorithm>
#include <utility>

#include "machine/key_queue.h"

namespace velmo {

HeadlessHost::HeadlessHost(std::vector<ScriptedKey> script) : script_(std::move(script)) {
  std::stable_sort(script_.begin(), script_.end(), [](const ScriptedKey& a, const ScriptedKey& b) {
    return a.readNumber < b.readNumber;
  });
}

void HeadlessHost::CollectKeys(KeyQueue& queue, long readNumber) {
  while (nextKey_ < script_.size() && script_[nextKey_].readNumber <= readNumber) {
    queue.Push(script_[nextKey_].key);
    ++nextKey_;
  }
}

}  // namespace velmo
