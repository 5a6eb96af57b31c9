// The dialects: CSI and SS3 forms with xterm's modifier parameter ("ESC [ 1 ; 5 A"), VT220's
// "ESC [ n ~" (rxvt marks modifiers with the final "$", "^" or "@", and sends Alt as a leading
// Esc), the Linux console's "ESC [ [ A" for F1..F5, the keypad's SS3 forms, and characters as
// xterm's modifyOtherKeys or CSI u report them. A terminal's answers to questions are no keys.
#include "hosts/terminal/input/keys.h"

#include <algorithm>
#include <optional>

#include "hosts/pc_keys.h"

namespace velmo {
namespace {

constexpr char kEsc = '\x1b';
// A sequence that runs longer than this without its final byte is not a key's.
constexpr std::size_t kLongestSequence = 64;
// A terminal's answer string runs longer than this only when it is no answer of ours: the rest
// of it is dropped as it comes, unkept, up to its terminator or until the input goes quiet.
constexpr std::size_t kLongestString = 4096;

struct Decoded {
  std::size_t length = 0;  // 0: unfinished
  std::string key;         // "" for what is no key
  std::optional<NamedKey> named;  // the key without a character it is, if one
  KeyModifiers modifiers;
};

Decoded Unfinished() { return {}; }
Decoded Key(std::size_t length, std::string key) { return {length, std::move(key), std::nullopt, {}}; }
Decoded Named(std::size_t length, NamedKey key, KeyModifiers modifiers = {}) {
  return {length, PcKey(key, modifiers), key, modifiers};
}
Decoded Nothing(std::size_t length) { return Key(length, ""); }
Decoded Unknown(std::size_t length) { return Key(length, UnknownKey()); }

// A character's key as the PC gives it, from what terminals send: Backspace as DEL or BS, LF
// for Ctrl+J or Ctrl+Enter (10 on the PC too), Ctrl+2 (and Ctrl+Space) as NUL.
std::string CharacterKey(char32_t code, KeyModifiers modifiers = {}) {
  if (code == 0x7F) code = '\b';
  if (code == 0) {
    if (modifiers.alt) return PcCharacterKey('2', modifiers);
    return std::string{'\0', '\x03'};  // 0, then 3 on the PC
  }
  // A control code with Alt (Esc and Ctrl+Q): Alt wins on the PC, so it is Alt with the key.
  if (modifiers.alt && code < 0x20 && code != '\r' && code != '\b' && code != '\t' && code != 0x1B) {
    static constexpr char kControlKeys[] = "@abcdefghijklmnopqrstuvwxyz[\\]6-";
    code = static_cast<unsigned char>(kControlKeys[code]);
  }
  return PcCharacterKey(code, modifiers);
}

// The character at the start of `text` (UTF-8).
struct Utf8Character {
  std::size_t length = 0;  // 0: unfinished
  char32_t code = 0;
  bool valid = true;       // false: `length` bytes that are no character
};

Utf8Character ReadCharacter(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {1, lead};
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead >= 0xF8) return {1, 0, false};  // not the start of a character
  if (text.size() < length) return {};
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return {i, 0, false};
    code = code << 6 | (next & 0x3F);
  }
  return {length, code};
}

// "ESC [ n ~" keys. F13..F20 (25..34) are Shift+F3..Shift+F10 where terminals send them (rxvt,
// the Linux console); F11 and F12 keep their own meaning.
std::optional<NamedKey> TildeKey(int number, KeyModifiers& modifiers) {
  switch (number) {
    case 1: case 7: return NamedKey::kHome;
    case 2: return NamedKey::kInsert;
    case 3: return NamedKey::kDelete;
    case 4: case 8: return NamedKey::kEnd;
    case 5: return NamedKey::kPageUp;
    case 6: return NamedKey::kPageDown;
    case 11: case 12: case 13: case 14: case 15: return FunctionKey(number - 10);
    case 17: case 18: case 19: case 20: case 21: return FunctionKey(number - 11);
    case 23: case 24: return FunctionKey(number - 12);
    case 25: case 26: modifiers.shift = true; return FunctionKey(number - 22);
    case 28: case 29: modifiers.shift = true; return FunctionKey(number - 23);
    case 31: case 32: case 33: case 34: modifiers.shift = true; return FunctionKey(number - 24);
    default: return std::nullopt;
  }
}

// The keys of a final byte alone: cursor keys, the keypad's centre, F1..F4, Shift+Tab.
std::optional<NamedKey> FinalKey(char final) {
  switch (final) {
    case 'A': return NamedKey::kUp;
    case 'B': return NamedKey::kDown;
    case 'C': return NamedKey::kRight;
    case 'D': return NamedKey::kLeft;
    case 'H': return NamedKey::kHome;
    case 'F': return NamedKey::kEnd;
    case 'E': case 'G': return NamedKey::kBegin;
    case 'P': return NamedKey::kF1;
    case 'Q': return NamedKey::kF2;
    case 'R': return NamedKey::kF3;
    case 'S': return NamedKey::kF4;
    case 'Z': return NamedKey::kBackTab;
    default: return std::nullopt;
  }
}

// rxvt's Shift (CSI) and Ctrl (SS3) arrows: a, b, c, d.
std::optional<NamedKey> RxvtArrow(char final) {
  switch (final) {
    case 'a': return NamedKey::kUp;
    case 'b': return NamedKey::kDown;
    case 'c': return NamedKey::kRight;
    case 'd': return NamedKey::kLeft;
    default: return std::nullopt;
  }
}

struct ControlSequence {
  char marker = 0;  // '<', '=', '>' or '?' before the parameters: a terminal's report
  std::vector<int> parameters;
  char final = 0;
};

// Reads the parameters of a control sequence from `text` (after its introducer) up to the final
// byte; 0 while unfinished, the length otherwise. rxvt's "$" ends its Shift keys.
std::size_t ReadControlSequence(std::string_view text, ControlSequence& sequence, bool& malformed) {
  std::size_t at = 0;
  if (at < text.size() && text[at] >= '<' && text[at] <= '?') sequence.marker = text[at++];
  sequence.parameters.assign(1, 0);
  bool subParameter = false;
  for (; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= '0' && c <= '9') {
      if (!subParameter) sequence.parameters.back() = std::min(sequence.parameters.back() * 10 + (c - '0'), 100000);
    } else if (c == ';') {
      sequence.parameters.push_back(0);
      subParameter = false;
    } else if (c == ':') {
      subParameter = true;
    } else if (c == '$' || (c >= 0x40 && c <= 0x7E)) {
      sequence.final = static_cast<char>(c);
      return at + 1;
    } else if (c < 0x20 || c > 0x7E || (c >= '<' && c <= '?')) {
      malformed = true;
      return at;
    }
    if (at >= kLongestSequence) {
      malformed = true;
      return at;
    }
  }
  return 0;
}

int Parameter(const ControlSequence& sequence, std::size_t index, int fallback) {
  return index < sequence.parameters.size() && sequence.parameters[index] > 0 ? sequence.parameters[index] : fallback;
}

// Answers to questions (device attributes, window and cursor reports, mode reports) and
// anything else that carries a report marker.
bool IsReport(const ControlSequence& sequence) {
  if (sequence.marker != 0) return true;
  switch (sequence.final) {
    case 'c': case 'n': case 't': case 'x': case 'y': return true;
    case 'R': return Parameter(sequence, 0, 1) != 1;  // a cursor report; "1;m R" is F3
    default: return false;
  }
}

Decoded DecodeControlSequence(const ControlSequence& sequence, std::size_t length) {
  if (IsReport(sequence)) return Nothing(length);
  const int number = Parameter(sequence, 0, 1);
  KeyModifiers modifiers = ModifiersOfParameter(Parameter(sequence, 1, 1));
  switch (sequence.final) {
    case '~':
      if (number == 27 && sequence.parameters.size() >= 3) {  // xterm's modifyOtherKeys
        return Key(length, CharacterKey(static_cast<char32_t>(Parameter(sequence, 2, 0)), modifiers));
      }
      break;
    case '$': modifiers.shift = true; break;
    case '^': modifiers.ctrl = true; break;
    case '@': modifiers.ctrl = modifiers.shift = true; break;
    case 'u': return Key(length, CharacterKey(static_cast<char32_t>(number), modifiers));
    default:
      if (const auto arrow = RxvtArrow(sequence.final)) return Named(length, *arrow);
      if (const auto key = FinalKey(sequence.final)) return Named(length, *key, modifiers);
      return Unknown(length);
  }
  if (const auto key = TildeKey(number, modifiers)) return Named(length, *key, modifiers);
  return Unknown(length);
}

// After "ESC [".
Decoded DecodeCsi(std::string_view text) {
  if (text.empty()) return Unfinished();
  if (text[0] == '[') {  // the Linux console's F1..F5
    if (text.size() < 2) return Unfinished();
    if (text[1] >= 'A' && text[1] <= 'E') return Named(4, FunctionKey(text[1] - 'A' + 1));
    return Unknown(4);
  }
  ControlSequence sequence;
  bool malformed = false;
  const std::size_t length = ReadControlSequence(text, sequence, malformed);
  if (malformed) return Unknown(2 + length);
  if (length == 0) return Unfinished();
  return DecodeControlSequence(sequence, 2 + length);
}

// The keypad's keys in application mode: ESC O p..y are 0..9, M is Enter, j..o and X operators.
std::optional<char> KeypadCharacter(char final) {
  if (final >= 'p' && final <= 'y') return static_cast<char>('0' + (final - 'p'));
  switch (final) {
    case 'M': return '\r';
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    case 'X': return '=';
    default: return std::nullopt;
  }
}

// After "ESC O": an optional modifier digit, then the final byte.
Decoded DecodeSs3(std::string_view text) {
  std::size_t at = 0;
  int modifier = 1;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    if (at >= 2) return Unknown(2 + at);
    modifier = text[at] - '0';
  }
  if (at >= text.size()) return Unfinished();
  const char final = text[at];
  const std::size_t length = 2 + at + 1;
  if (const auto key = FinalKey(final); key && final != 'G' && final != 'Z') {
    return Named(length, *key, ModifiersOfParameter(modifier));
  }
  if (const auto arrow = RxvtArrow(final)) return Named(length, *arrow, KeyModifiers{false, false, true});
  if (const auto character = KeypadCharacter(final)) return Key(length, std::string(1, *character));
  return Unknown(length);
}

// A device control, operating system command or application program string (a terminal's
// answer), up to its string terminator or BEL.
Decoded SkipString(std::string_view text) {
  for (std::size_t at = 2; at < text.size(); ++at) {
    if (text[at] == '\a') return Nothing(at + 1);
    if (text[at] == kEsc && at + 1 < text.size()) {
      if (text[at + 1] == '\\') return Nothing(at + 2);
    }
  }
  return Unfinished();
}

// Esc and the character after it, sent together: Alt with that character.
Decoded AltCharacter(std::string_view afterEsc) {
  const Utf8Character character = ReadCharacter(afterEsc);
  if (character.length == 0) return Unfinished();
  if (!character.valid) return Unknown(1 + character.length);
  return Key(1 + character.length, CharacterKey(character.code, KeyModifiers{false, true, false}));
}

// At an Esc: a sequence of one of the dialects, a terminal's answer, Alt sent as a leading Esc
// (rxvt) with the key of the sequence that follows, Alt with a character (the two sent in one
// read: `escEndsARead` when the Esc was the last byte of one, and so the Esc key alone), or Esc
// alone before another Esc.
Decoded DecodeEscape(std::string_view text, bool escEndsARead) {
  if (text.size() < 2) return Unfinished();
  switch (text[1]) {
    case '[': return DecodeCsi(text.substr(2));
    case 'O': return DecodeSs3(text.substr(2));
    case 'P': case ']': case '_': case '^': case 'X': return SkipString(text);
    case kEsc: {
      if (text.size() < 3) return Unfinished();
      if (text[2] != '[' && text[2] != 'O') return Key(1, std::string(1, kEsc));
      Decoded inner = DecodeEscape(text.substr(1), false);
      if (inner.length == 0) return Unfinished();
      if (!inner.named) return Unknown(inner.length + 1);
      inner.modifiers.alt = true;
      return Named(inner.length + 1, *inner.named, inner.modifiers);
    }
    default:
      if (escEndsARead) return Key(1, std::string(1, kEsc));
      return AltCharacter(text.substr(1));
  }
}

// The device attributes answer: "ESC [ ? ... c".
bool IsAttributesAnswer(std::string_view sequence) {
  return sequence.size() >= 4 && sequence.compare(0, 3, "\x1b[?") == 0 && sequence.back() == 'c';
}

}  // namespace

// Drops the bytes of an overlong string up to its terminator (BEL or ESC backslash, whose Esc
// may have ended the bytes before); returns what follows it.
std::string_view TerminalKeyDecoder::SkipOverlongString(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const char byte = bytes[at];
    if (byte == '\a' || (skippedEsc_ && byte == '\\')) {
      skipping_ = skippedEsc_ = false;
      return bytes.substr(at + 1);
    }
    skippedEsc_ = byte == kEsc;
  }
  return {};
}

void TerminalKeyDecoder::Feed(std::string_view bytes) {
  if (skipping_) bytes = SkipOverlongString(bytes);
  readStart_ = pending_.size();
  pending_.append(bytes);
  Decode(false);
}

void TerminalKeyDecoder::FlushPending() {
  skipping_ = skippedEsc_ = false;
  Decode(true);
}

bool TerminalKeyDecoder::TakeAttributesAnswer() {
  const bool was = attributesAnswer_;
  attributesAnswer_ = false;
  return was;
}

std::vector<std::string> TerminalKeyDecoder::TakeKeys() {
  std::vector<std::string> keys;
  keys.swap(keys_);
  return keys;
}

// The longest sequence of the database's at `at`; `unfinished` when what is there so far could
// still become a longer one.
TerminalKeyDecoder::Match TerminalKeyDecoder::MatchKnown(std::size_t at, bool& unfinished) const {
  const std::string_view text = std::string_view(pending_).substr(at);
  Match best;
  unfinished = false;
  for (const auto& [sequence, key] : known_) {
    if (text.size() >= sequence.size()) {
      if (sequence.size() > best.length && text.compare(0, sequence.size(), sequence) == 0) best = Match{sequence.size(), key};
    } else if (sequence.compare(0, text.size(), text) == 0) {
      unfinished = true;
    }
  }
  return best;
}

TerminalKeyDecoder::Match TerminalKeyDecoder::MatchEscape(std::size_t at) const {
  bool unfinished = false;
  const Match known = MatchKnown(at, unfinished);
  if (unfinished) return Match{};
  if (known.length > 0) return known;
  const Decoded decoded = DecodeEscape(std::string_view(pending_).substr(at), at + 1 == readStart_);
  return Match{decoded.length, decoded.key};
}

TerminalKeyDecoder::Match TerminalKeyDecoder::MatchCharacter(std::size_t at) const {
  const Utf8Character character = ReadCharacter(std::string_view(pending_).substr(at));
  if (character.length == 0) return Match{};
  if (!character.valid) return Match{character.length, UnknownKey()};
  return Match{character.length, CharacterKey(character.code)};
}

// Whether the unfinished sequence at `at` is a string grown past its bound.
bool TerminalKeyDecoder::OverlongString(std::size_t at) const {
  if (pending_.size() - at <= kLongestString || pending_[at] != kEsc) return false;
  const char kind = pending_[at + 1];
  return kind == 'P' || kind == ']' || kind == '_' || kind == '^' || kind == 'X';
}

// Works along the bytes and drops the decoded ones once at the end, so a flood costs time in
// proportion to its length.
void TerminalKeyDecoder::Decode(bool flush) {
  std::size_t at = 0;
  while (at < pending_.size()) {
    Match match = pending_[at] == kEsc ? MatchEscape(at) : MatchCharacter(at);
    if (match.length == 0 && OverlongString(at)) {
      skipping_ = true;
      skippedEsc_ = pending_.back() == kEsc;
      at = pending_.size();
      break;
    }
    if (match.length == 0) {
      if (!flush) break;
      // Nothing more came: a lone Esc (or two); Esc and one character, which is Alt with it
      // (Alt with [, O, P, ], _, ^ and X begins a sequence or string too); or a sequence cut off,
      // one unknown key.
      if (pending_.size() - at == 1 || pending_[at + 1] == kEsc) {
        match = Match{1, std::string(1, kEsc)};
      } else if (pending_.size() - at == 2) {
        match = Match{2, CharacterKey(static_cast<unsigned char>(pending_[at + 1]), KeyModifiers{false, true, false})};
      } else {
        match = Match{pending_.size() - at, UnknownKey()};
      }
    }
    if (match.key.empty() && IsAttributesAnswer(std::string_view(pending_).substr(at, match.length))) {
      attributesAnswer_ = true;
    }
    if (!match.key.empty()) keys_.push_back(std::move(match.key));
    at += match.length;
  }
  pending_.erase(0, at);
  readStart_ = readStart_ > at ? readStart_ - at : 0;
}

}  // namespace velmo
