// Decoding of the bytes a terminal sends into the keys of the PC keyboard: characters as
// one-character keys in the display's character set, cursor, editing and function keys (with
// Shift, Ctrl and Alt) as two-character keys (0, scan code), whatever the terminal's dialect.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo {

class TerminalKeyDecoder {
 public:
  using Sequences = std::vector<std::pair<std::string, std::string>>;

  TerminalKeyDecoder() = default;
  // `known`: sequences with their keys from the terminal database, tried before the dialects the
  // decoder knows by itself (xterm with modifiers, VT220, rxvt, the Linux console, tmux, screen).
  explicit TerminalKeyDecoder(Sequences known) : known_(std::move(known)) {}

  // Adds the bytes of one read from the terminal; complete keys become available from TakeKeys.
  // Esc and a character in one read are Alt with the character (a terminal sends the two in one
  // write); an Esc that ends a read and a character in the next are the Esc key, then the
  // character.
  void Feed(std::string_view bytes);
  // A lone Esc cannot be told from the start of a sequence until no more bytes follow: the
  // caller flushes when the terminal has stayed quiet for a moment. What is left unfinished then
  // is a lone Esc, or one unknown key.
  void FlushPending();
  [[nodiscard]] bool HasPending() const { return !pending_.empty() || skipping_; }
  // Whether the terminal's device attributes answer came since the last call.
  bool TakeAttributesAnswer();
  std::vector<std::string> TakeKeys();

 private:
  struct Match {
    std::size_t length = 0;  // 0: unfinished
    std::string key;         // "" for what is no key (a terminal's answer to a question)
  };
  void Decode(bool flush);
  [[nodiscard]] Match MatchEscape(std::size_t at) const;
  [[nodiscard]] Match MatchKnown(std::size_t at, bool& unfinished) const;
  [[nodiscard]] Match MatchCharacter(std::size_t at) const;
  [[nodiscard]] bool OverlongString(std::size_t at) const;
  std::string_view SkipOverlongString(std::string_view bytes);

  Sequences known_;
  std::string pending_;
  std::size_t readStart_ = 0;  // where in pending_ the bytes of the last Feed begin
  std::vector<std::string> keys_;
  bool skipping_ = false;    // inside an overlong string, whose bytes are dropped as they come
  bool skippedEsc_ = false;  // the last byte dropped was an Esc
  bool attributesAnswer_ = false;
};

}  // namespace velmo
