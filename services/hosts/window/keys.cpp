// The PC keyboard's keys from SDL's key presses and text input.
#include "hosts/window/keys.h"

#include <array>
#include <optional>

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
  if (key == SDLK_PAUSE) return {"", HostKeyAction::kPause};
  const KeyModifiers pcModifiers = ModifiersOf(modifiers);
  if (enter) return {PcCharacterKey('\r', pcModifiers)};
  if (key == SDLK_ESCAPE) return {PcCharacterKey('\x1b', pcModifiers)};
  if (key == SDLK_BACKSPACE) return {PcCharacterKey('\b', pcModifiers)};
  if (key == SDLK_TAB) return {PcCharacterKey('\t', pcModifiers)};
  // Shift, Ctrl and Alt give the PC's own codes for these, as in the terminal.
  if (const std::optional<NamedKey> named = NamedKeyOf(key, modifiers)) return {PcKey(*named, pcModifiers)};
  // AltGr types its characters; Ctrl and Alt make a key of the PC's out of one that types, so
  // the text the same press types is dropped (it would be a second key: Alt+Q and then q).
  if ((ctrl || alt) && (modifiers & KMOD_MODE) == 0) {
    const bool typesAscii = key >= SDLK_SPACE && key < SDLK_DELETE;
    return {typesAscii ? PcCharacterKey(static_cast<char32_t>(key), pcModifiers) : "", HostKeyAction::kNone, true};
  }
  return {};
}

std::vector<std::string> TranslateTextInput(std::string_view utf8) {
  std::vector<std::string> keys;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const char32_t codePoint = NextCodePoint(utf8, at);
    // Text input carries no control characters: what is below the space is no key.
    if (codePoint < 0x20 || codePoint == 0x7F) continue;
    if (std::string key = PcCharacterKey(codePoint); !key.empty()) keys.push_back(std::move(key));
  }
  return keys;
}

}  // namespace velmo
