// Scan codes of the PC/AT enhanced keyboard: the keys without a character, and the codes the
// keys that type one give with Ctrl or Alt.
#include "hosts/pc_keys.h"

#include <array>
#include <map>
#include <optional>

#include "display/cp437.h"
#include "machine/key_queue.h"

namespace velmo {
namespace {

struct ScanCodes {
  int plain;
  int shift;
  int ctrl;
  int alt;
};

// F1..F12 and their Shift, Ctrl and Alt variants.
ScanCodes FunctionScanCodes(int number) {
  if (number <= 10) return {58 + number, 83 + number, 93 + number, 103 + number};
  const int twelve = number - 11;  // 0 for F11, 1 for F12
  return {133 + twelve, 135 + twelve, 137 + twelve, 139 + twelve};
}

// The grey cursor and editing keys: Shift gives the plain code.
ScanCodes CursorScanCodes(NamedKey key) {
  switch (key) {
    case NamedKey::kHome: return {71, 71, 119, 151};
    case NamedKey::kUp: return {72, 72, 141, 152};
    case NamedKey::kPageUp: return {73, 73, 132, 153};
    case NamedKey::kLeft: return {75, 75, 115, 155};
    case NamedKey::kBegin: return {76, 76, 143, 76};
    case NamedKey::kRight: return {77, 77, 116, 157};
    case NamedKey::kEnd: return {79, 79, 117, 159};
    case NamedKey::kDown: return {80, 80, 145, 160};
    case NamedKey::kPageDown: return {81, 81, 118, 161};
    case NamedKey::kInsert: return {82, 82, 146, 162};
    case NamedKey::kDelete: return {83, 83, 147, 163};
    default: return {15, 15, 148, 165};  // Tab with Shift, Ctrl+Tab, Alt+Tab
  }
}

// A key that types a character (US layout), and the code it gives with Ctrl and with Alt: a
// character code, Two(scan) for the two-character key (0, scan), or kNoCode where the PC gives
// nothing.
constexpr int kNoCode = -1;
constexpr int kTwoCharacters = 0x100;
constexpr int Two(int scanCode) { return kTwoCharacters + scanCode; }

struct TypingKey {
  char plain;
  char shifted;
  int ctrl;
  int alt;
};

// The top row (with Alt the digits give 120..129, not their scan codes 2..11), the punctuation
// keys (Alt gives their scan codes), and the keys whose characters are control codes.
constexpr std::array<TypingKey, 25> kTypingKeys{{
    {'1', '!', kNoCode, Two(120)}, {'2', '@', Two(3), Two(121)}, {'3', '#', kNoCode, Two(122)},
    {'4', '$', kNoCode, Two(123)}, {'5', '%', kNoCode, Two(124)}, {'6', '^', 0x1E, Two(125)},
    {'7', '&', kNoCode, Two(126)}, {'8', '*', kNoCode, Two(127)}, {'9', '(', kNoCode, Two(128)},
    {'0', ')', kNoCode, Two(129)}, {'-', '_', 0x1F, Two(130)},    {'=', '+', kNoCode, Two(131)},
    {'[', '{', 0x1B, Two(26)},     {']', '}', 0x1D, Two(27)},     {';', ':', kNoCode, Two(39)},
    {'\'', '"', kNoCode, Two(40)}, {'`', '~', kNoCode, Two(41)},  {'\\', '|', 0x1C, Two(43)},
    {',', '<', kNoCode, Two(51)},  {'.', '>', kNoCode, Two(52)},  {'/', '?', kNoCode, Two(53)},
    {'\r', '\r', '\n', Two(28)},   {'\b', '\b', 0x7F, Two(14)},   {'\x1b', '\x1b', 0x1B, Two(1)},
    {' ', ' ', ' ', ' '},
}};

// The letters' scan codes, row by row of the US layout.
int LetterScanCode(char lower) {
  static constexpr const char* kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr int kFirstCodes[] = {16, 30, 44};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; kRows[row][column] != '\0'; ++column) {
      if (kRows[row][column] == lower) return kFirstCodes[row] + column;
    }
  }
  return kNoCode;
}

std::optional<TypingKey> TypingKeyOf(char32_t character) {
  if (character >= 'A' && character <= 'Z') character += 'a' - 'A';
  if (character >= 'a' && character <= 'z') {
    const auto letter = static_cast<char>(character);
    return TypingKey{letter, letter, letter & 0x1F, Two(LetterScanCode(letter))};
  }
  for (const TypingKey& key : kTypingKeys) {
    if (static_cast<char32_t>(key.plain) == character || static_cast<char32_t>(key.shifted) == character) return key;
  }
  return std::nullopt;
}

std::string CodeKey(int code) {
  if (code == kNoCode) return "";
  if (code >= kTwoCharacters) return ExtendedKey(code - kTwoCharacters);
  return std::string(1, static_cast<char>(code));
}

// Unicode to code page 437 for typed characters outside ASCII (0x80..0xFF: the symbols the
// display shows at 0x01..0x1F and 0x7F are control codes when typed).
std::optional<std::uint8_t> Cp437Byte(char32_t character) {
  static const std::map<char32_t, std::uint8_t> codes = [] {
    std::map<char32_t, std::uint8_t> table;
    for (int code = 0x80; code <= 0xFF; ++code) {
      table.emplace(Cp437ToUnicode(static_cast<std::uint8_t>(code)), static_cast<std::uint8_t>(code));
    }
    return table;
  }();
  const auto found = codes.find(character);
  if (found == codes.end()) return std::nullopt;
  return found->second;
}

int Pick(const ScanCodes& codes, KeyModifiers modifiers) {
  if (modifiers.alt) return codes.alt;
  if (modifiers.ctrl) return codes.ctrl;
  if (modifiers.shift) return codes.shift;
  return codes.plain;
}

}  // namespace

KeyModifiers ModifiersOfParameter(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return KeyModifiers{(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};
}

NamedKey FunctionKey(int number) { return static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + number - 1); }

std::string PcKey(NamedKey key, KeyModifiers modifiers) {
  const int function = static_cast<int>(key) - static_cast<int>(NamedKey::kF1) + 1;
  if (function >= 1) return ExtendedKey(Pick(FunctionScanCodes(function), modifiers));
  if (key == NamedKey::kBackTab) {
    // Tab with Shift arrives as its own sequence; Ctrl or Alt with it still counts.
    return ExtendedKey(Pick(CursorScanCodes(key), KeyModifiers{false, modifiers.alt, modifiers.ctrl}));
  }
  return ExtendedKey(Pick(CursorScanCodes(key), modifiers));
}

std::string PcCharacterKey(char32_t character, KeyModifiers modifiers) {
  if (character == '\t' && (modifiers.shift || modifiers.ctrl || modifiers.alt)) return PcKey(NamedKey::kBackTab, modifiers);
  if (modifiers.alt || modifiers.ctrl) {
    const std::optional<TypingKey> key = TypingKeyOf(character);
    if (!key) return "";
    // Alt goes before Ctrl, as on the PC (Ctrl+Alt+Q is Alt+Q).
    return CodeKey(modifiers.alt ? key->alt : key->ctrl);
  }
  if (character >= 0x80) {
    const std::optional<std::uint8_t> byte = Cp437Byte(character);
    return byte ? std::string(1, static_cast<char>(*byte)) : "";
  }
  return character == 0 ? "" : std::string(1, static_cast<char>(character));
}

std::string UnknownKey() { return ExtendedKey(0); }

}  // namespace velmo
