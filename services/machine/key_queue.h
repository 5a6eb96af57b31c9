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
  // The key `index` places from the oldest (index < Size()).
  [[nodiscard]] const std::string& At(std::size_t index) const { return keys_[index]; }

 private:
  std::deque<std::string> keys_;
};

// Scan codes of the PC keyboard's keys without a character, as their two-character keys carry
// them (F1 to F10 run from kF1 up).
namespace scan_code {
inline constexpr int kF1 = 59;
inline constexpr int kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77;
inline constexpr int kEnd = 79, kDown = 80, kPageDown = 81, kInsert = 82, kDelete = 83;
}  // namespace scan_code

// The two-character key of a key without a character.
inline std::string ExtendedKey(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

}  // namespace velmo
