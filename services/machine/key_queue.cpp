// Keyboard buffer with the drop-when-full rule.
#include "machine/key_queue.h"

#include <utility>

namespace velmo {

bool KeyQueue::Push(std::string key) {
  if (key.empty() || keys_.size() >= kCapacity) return false;
  keys_.push_back(std::move(key));
  return true;
}

std::string KeyQueue::Take() {
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

}  // namespace velmo
