// The PC keyboard's keys from SDL's key presses and text input.
#include "hosts/window/keys.h"

#include <array>
#include <map>
#include <optional>

#include "display/cp437.h"
#include "machine/key_queue.h"

namespace velmo {
namespace {

struct ScanCodeKey {
  SDL_Keycode key;
  int scanCode;
};

using namespace scan_code;

// Beyond the F1 to F10 run, F11 and F12 have scan codes of their own; Shift+Tab sends Tab's.
constexpr int kF11 = 133;
constexpr int kF12 = 134;
constexpr int kShiftTabScanCode = 15;

// Keys without a character, with the scan codes the PC keyboard sends for them.
constexpr std::array<ScanCodeKey, 22> kScanCodeKeys{{
    {SDLK_UP, kUp},          {SDLK_DOWN, kDown},      {SDLK_LEFT, kLeft},      {SDLK_RIGHT, kRight},
    {SDLK_HOME, kHome},      {SDLK_END, kEnd},        {SDLK_PAGEUP, kPageUp},  {SDLK_PAGEDOWN, kPageDown},
    {SDLK_INSERT, kInsert},  {SDLK_DELETE, kDelete},  {SDLK_F1, kF1},          {SDLK_F2, kF1 + 1},
    {SDLK_F3, kF1 + 2},      {SDLK_F4, kF1 + 3},      {SDLK_F5, kF1 + 4},      {SDLK_F6, kF1 + 5},
    {SDLK_F7, kF1 + 6},      {SDLK_F8, kF1 + 7},      {SDLK_F9, kF1 + 8},      {SDLK_F10, kF1 + 9},
    {SDLK_F11, kF11},        {SDLK_F12, kF12},
}};

// The keypad with Num Lock off moves the cursor, as on the PC.
constexpr std::array<ScanCodeKey, 10> kKeypadKeys{{
    {SDLK_KP_8, kUp},    {SDLK_KP_2, kDown},     {SDLK_KP_4, kLeft},     {SDLK_KP_6, kRight},
    {SDLK_KP_7, kHome},  {SDLK_KP_1, kEnd},      {SDLK_KP_9, kPageUp},   {SDLK_KP_3, kPageDown},
    {SDLK_KP_0, kInsert}, {SDLK_KP_PERIOD, kDelete},
}};

std::optional<int> ScanCodeOf(SDL_Keycode key, Uint16 modifiers) {
  for (const ScanCodeKey& entry : kScanCodeKeys) {
    if (entry.key == key) return entry.scanCode;
  }
  if ((modifiers & KMOD_NUM) == 0) {
    for (const ScanCodeKey& entry : kKeypadKeys) {
      if (entry.key == key) return entry.scanCode;
    }
  }
  return std::nullopt;
}

// Unicode back to the display's character set, printable characters only.
const std::map<char32_t, std::uint8_t>& Cp437Codes() {
  static const std::map<char32_t, std::uint8_t> codes = [] {
    std::map<char32_t, std::uint8_t> table;
    for (int code = 0x20; code <= 0xFF; ++code) {
      if (code == 0x7F) continue;
      table.emplace(Cp437ToUnicode(static_cast<std::uint8_t>(code)), static_cast<std::uint8_t>(code));
    }
    return table;
  }();
  return codes;
}

// Decodes one UTF-8 sequence at `at`, advancing it; U+FFFD for a malformed one.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  int length = 0;
  char32_t value = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0) {
    length = 1;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 2;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 3;
    value = lead & 0x07;
  } else {
    return 0xFFFD;
  }
  for (int i = 0; i < length; ++i) {
    if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) return 0xFFFD;
    value = (value << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
  }
  return value;
}

}  // namespace

WindowKeyPress TranslateKeyDown(SDL_Keycode key, Uint16 modifiers) {
  const bool alt = (modifiers & KMOD_ALT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
  if (alt && enter) return {"", HostKeyAction::kToggleFullScreen};
  if (ctrl && key == SDLK_F5) return {"", HostKeyAction::kScreenshot};
  if (enter) return {"\r", HostKeyAction::kNone};
  if (key == SDLK_ESCAPE) return {"\x1b", HostKeyAction::kNone};
  if (key == SDLK_BACKSPACE) return {"\b", HostKeyAction::kNone};
  if (key == SDLK_TAB) {
    return {(modifiers & KMOD_SHIFT) != 0 ? ExtendedKey(kShiftTabScanCode) : "\t", HostKeyAction::kNone};
  }
  // Ctrl with a letter types no text: it is the control code 1..26 (AltGr, Ctrl+Alt, types text).
  if (ctrl && !alt && key >= SDLK_a && key <= SDLK_z) {
    return {std::string(1, static_cast<char>(key - SDLK_a + 1)), HostKeyAction::kNone};
  }
  if (const std::optional<int> scanCode = ScanCodeOf(key, modifiers)) {
    return {ExtendedKey(*scanCode), HostKeyAction::kNone};
  }
  return {};
}

std::vector<std::string> TranslateTextInput(std::string_view utf8) {
  std::vector<std::string> keys;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const char32_t codePoint = NextCodePoint(utf8, at);
    const auto found = Cp437Codes().find(codePoint);
    if (found != Cp437Codes().end()) keys.emplace_back(1, static_cast<char>(found->second));
  }
  return keys;
}

}  // namespace velmo
