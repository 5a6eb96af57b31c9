// Decoding of the bytes a terminal sends into keys: characters as one-character keys, cursor
// and function keys as the two-character keys (0, scan code) of the PC keyboard.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmo {

class TerminalKeyDecoder {
 public:
  // Adds bytes read from the terminal; complete keys become available from TakeKeys.
  void Feed(std::string_view bytes);
  // A lone Esc cannot be told from the start of a sequence until no more bytes follow: the
  // caller flushes when the terminal has stayed quiet for a moment.
  void FlushPending();
  [[nodiscard]] bool HasPending() const { return !pending_.empty(); }
  std::vector<std::string> TakeKeys();

 private:
  void Decode(bool flush);
  // Length of the escape sequence at the start of pending_, 0 if incomplete; sets `key`.
  std::size_t MatchEscape(std::string& key) const;

  std::string pending_;
  std::vector<std::string> keys_;
};

}  // namespace velmo
