// The keyboard buffer: keys wait here, oldest first, until PollKey takes them. A key is one
// character, or two (0, then the scan code) for a key without a character.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace velmo {

class KeyQueue {
 public:
  // The adapter's BIOS buffer holds 15 keys; like it, a key that arrives when the buffer is full
  // is dropped, so the keys already waiting keep their order.
  static constexpr std::size_t kCapacity = 15;

  // Adds a key; returns false (and drops it) when the buffer is full.
  bool Push(std::string key);
  // The oldest key, or "" when none waits.
  std::string Take();
  void Clear() { keys_.clear(); }
  [[nodiscard]] bool Empty() const { return keys_.empty(); }
  [[nodiscard]] std::size_t Size() const { return keys_.size(); }

 private:
  std::deque<std::string> keys_;
};

// The two-character key of a key without a character.
inline std::string ExtendedKey(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

}  // namespace velmo
