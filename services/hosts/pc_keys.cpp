// Scan codes of the PC/AT enhanced keyboard for the keys without a character.
#include "hosts/pc_keys.h"

#include <array>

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

std::string UnknownKey() { return ExtendedKey(0); }

}  // namespace velmo
