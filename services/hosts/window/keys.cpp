// The PC keyboard's keys from SDL's key presses and text input.
#include "hosts/window/keys.h"

#include <array>
#include <map>
#include <optional>

#include "display/cp437.h"
#include "hosts/pc_keys.h"

namespace velmo {
namespace {

struct NamedSdlKey {
  SDL_Keycode key;
  NamedKey named;
};

// Keys without a character.
constexpr std::array<NamedSdlKey, 22> kNamedKeys{{
    {SDLK_UP, NamedKey::kUp},         {SDLK_DOWN, NamedKey::kDown},   {SDLK_LEFT, NamedKey::kLeft},
    {SDLK_RIGHT, NamedKey::kRight},   {SDLK_HOME, NamedKey::kHome},   {SDLK_END, NamedKey::kEnd},
    {SDLK_PAGEUP, NamedKey::kPageUp}, {SDLK_PAGEDOWN, NamedKey::kPageDown}, {SDLK_INSERT, NamedKey::kInsert},
    {SDLK_DELETE, NamedKey::kDelete}, {SDLK_F1, NamedKey::kF1},       {SDLK_F2, NamedKey::kF2},
    {SDLK_F3, NamedKey::kF3},         {SDLK_F4, NamedKey::kF4},       {SDLK_F5, NamedKey::kF5},
    {SDLK_F6, NamedKey::kF6},         {SDLK_F7, NamedKey::kF7},       {SDLK_F8, NamedKey::kF8},
    {SDLK_F9, NamedKey::kF9},         {SDLK_F10, NamedKey::kF10},     {SDLK_F11, NamedKey::kF11},
    {SDLK_F12, NamedKey::kF12},
}};

// The keypad with Num Lock off moves the cursor, as on the PC; its 5 is the centre key.
constexpr std::array<NamedSdlKey, 11> kKeypadKeys{{
    {SDLK_KP_8, NamedKey::kUp},     {SDLK_KP_2, NamedKey::kDown},      {SDLK_KP_4, NamedKey::kLeft},
    {SDLK_KP_6, NamedKey::kRight},  {SDLK_KP_7, NamedKey::kHome},      {SDLK_KP_1, NamedKey::kEnd},
    {SDLK_KP_9, NamedKey::kPageUp}, {SDLK_KP_3, NamedKey::kPageDown},  {SDLK_KP_0, NamedKey::kInsert},
    {SDLK_KP_PERIOD, NamedKey::kDelete}, {SDLK_KP_5, NamedKey::kBegin},
}};

std::optional<NamedKey> NamedKeyOf(SDL_Keycode key, Uint16 modifiers) {
  for (const NamedSdlKey& entry : kNamedKeys) {
    if (entry.key == key) return entry.named;
  }
  if ((modifiers & KMOD_NUM) == 0) {
    for (const NamedSdlKey& entry : kKeypadKeys) {
      if (entry.key == key) return entry.named;
    }
  }
  return std::nullopt;
}

KeyModifiers ModifiersOf(Uint16 modifiers) {
  return KeyModifiers{(modifiers & KMOD_SHIFT) != 0, (modifiers & KMOD_ALT) != 0, (modifiers & KMOD_CTRL) != 0};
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
    if ((modifiers & (KMOD_SHIFT | KMOD_CTRL | KMOD_ALT)) == 0) return {"\t", HostKeyAction::kNone};
    return {PcKey(NamedKey::kBackTab, ModifiersOf(modifiers)), HostKeyAction::kNone};
  }
  // Ctrl with a letter types no text: it is the control code 1..26 (AltGr, Ctrl+Alt, types text).
  if (ctrl && !alt && key >= SDLK_a && key <= SDLK_z) {
    return {std::string(1, static_cast<char>(key - SDLK_a + 1)), HostKeyAction::kNone};
  }
  // Shift, Ctrl and Alt give the PC's own codes for these, as in the terminal.
  if (const std::optional<NamedKey> named = NamedKeyOf(key, modifiers)) {
    return {PcKey(*named, ModifiersOf(modifiers)), HostKeyAction::kNone};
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
