// Every key of the PC keyboard, alone and with Shift, Ctrl or Alt, gives the PC's code in both
// keyboard hosts here: the window's key presses and text input, and the bytes terminals send
// (xterm with its modifiers, Alt as a leading Esc, the CSI u form where plain bytes cannot
// tell). Each is checked against the one reference table, pc_keyboard.txt, which the page's
// test reads too.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "hosts/terminal/input/keys.h"
#include "hosts/window/keys.h"
#include "pc_keyboard.h"
#include "test_support.h"

namespace velmo {
namespace {

using testing::PcKeyboardRow;
using testing::PcModifier;

// A named key's SDL key and xterm's sequences for it: alone, and with the modifier parameter
// for %d (1 + Shift 1, Alt 2, Ctrl 4).
struct NamedKeyInput {
  SDL_Keycode windowKey;
  const char* xtermPlain;
  const char* xtermModified;
};

const std::map<std::string, NamedKeyInput>& NamedKeyInputs() {
  static const std::map<std::string, NamedKeyInput> inputs{
      {"F1", {SDLK_F1, "\x1bOP", "\x1b[1;%dP"}},       {"F2", {SDLK_F2, "\x1bOQ", "\x1b[1;%dQ"}},
      {"F3", {SDLK_F3, "\x1bOR", "\x1b[1;%dR"}},       {"F4", {SDLK_F4, "\x1bOS", "\x1b[1;%dS"}},
      {"F5", {SDLK_F5, "\x1b[15~", "\x1b[15;%d~"}},    {"F6", {SDLK_F6, "\x1b[17~", "\x1b[17;%d~"}},
      {"F7", {SDLK_F7, "\x1b[18~", "\x1b[18;%d~"}},    {"F8", {SDLK_F8, "\x1b[19~", "\x1b[19;%d~"}},
      {"F9", {SDLK_F9, "\x1b[20~", "\x1b[20;%d~"}},    {"F10", {SDLK_F10, "\x1b[21~", "\x1b[21;%d~"}},
      {"F11", {SDLK_F11, "\x1b[23~", "\x1b[23;%d~"}},  {"F12", {SDLK_F12, "\x1b[24~", "\x1b[24;%d~"}},
      {"Home", {SDLK_HOME, "\x1b[H", "\x1b[1;%dH"}},   {"ArrowUp", {SDLK_UP, "\x1b[A", "\x1b[1;%dA"}},
      {"PageUp", {SDLK_PAGEUP, "\x1b[5~", "\x1b[5;%d~"}}, {"ArrowLeft", {SDLK_LEFT, "\x1b[D", "\x1b[1;%dD"}},
      {"ArrowRight", {SDLK_RIGHT, "\x1b[C", "\x1b[1;%dC"}}, {"End", {SDLK_END, "\x1b[F", "\x1b[1;%dF"}},
      {"ArrowDown", {SDLK_DOWN, "\x1b[B", "\x1b[1;%dB"}}, {"PageDown", {SDLK_PAGEDOWN, "\x1b[6~", "\x1b[6;%d~"}},
      {"Insert", {SDLK_INSERT, "\x1b[2~", "\x1b[2;%d~"}}, {"Delete", {SDLK_DELETE, "\x1b[3~", "\x1b[3;%d~"}},
      {"Clear", {SDLK_KP_5, "\x1b[E", "\x1b[1;%dE"}},  // the keypad's 5 without NumLock
  };
  return inputs;
}

// The keys that type a control code, by the character terminals send for them alone.
const std::map<std::string, std::pair<SDL_Keycode, char>>& ControlKeys() {
  static const std::map<std::string, std::pair<SDL_Keycode, char>> keys{
      {"Tab", {SDLK_TAB, '\t'}}, {"Enter", {SDLK_RETURN, '\r'}}, {"Escape", {SDLK_ESCAPE, '\x1b'}},
      {"Backspace", {SDLK_BACKSPACE, '\x7f'}}, {"Space", {SDLK_SPACE, ' '}}};
  return keys;
}

Uint16 WindowModifier(PcModifier modifier) {
  switch (modifier) {
    case PcModifier::kShift: return KMOD_LSHIFT;
    case PcModifier::kCtrl: return KMOD_LCTRL;
    case PcModifier::kAlt: return KMOD_LALT;
    default: return KMOD_NONE;
  }
}

int XtermParameter(PcModifier modifier) {
  switch (modifier) {
    case PcModifier::kShift: return 2;
    case PcModifier::kCtrl: return 5;
    case PcModifier::kAlt: return 3;
    default: return 1;
  }
}

// What the row's key types with Shift on the US layout: the Shift column's character.
std::string ShiftedText(const PcKeyboardRow& row) { return std::string(1, static_cast<char>(std::stoi(row.codes[1]))); }

std::string CsiU(int code, PcModifier modifier) {
  return "\x1b[" + std::to_string(code) + ";" + std::to_string(XtermParameter(modifier)) + "u";
}

// The window's keys for one press: its own key, then the text SDL sends after it unless the
// press drops it (as the window host does).
std::vector<std::string> WindowKeys(SDL_Keycode key, Uint16 modifiers, const std::string& text) {
  const WindowKeyPress press = TranslateKeyDown(key, modifiers);
  std::vector<std::string> keys;
  if (!press.key.empty()) keys.push_back(press.key);
  if (!press.dropsText && !text.empty()) {
    for (std::string& typed : TranslateTextInput(text)) keys.push_back(std::move(typed));
  }
  return keys;
}

std::vector<std::string> WindowKeysOf(const PcKeyboardRow& row, PcModifier modifier) {
  const Uint16 modifiers = WindowModifier(modifier);
  if (const auto named = NamedKeyInputs().find(row.key); named != NamedKeyInputs().end()) {
    return WindowKeys(named->second.windowKey, modifiers, "");
  }
  if (const auto control = ControlKeys().find(row.key); control != ControlKeys().end()) {
    return WindowKeys(control->second.first, modifiers, row.key == "Space" ? " " : "");
  }
  // SDL's key for a key that types is the character the layout gives it unshifted; its text
  // is what it types (with Ctrl or Alt X11 still sends one).
  const auto lead = static_cast<unsigned char>(row.key[0]);
  const auto key = static_cast<SDL_Keycode>(lead < 0x80 ? lead : 0);
  return WindowKeys(key, modifiers, modifier == PcModifier::kShift ? ShiftedText(row) : row.key);
}

std::string TerminalBytesOf(const PcKeyboardRow& row, PcModifier modifier) {
  if (const auto named = NamedKeyInputs().find(row.key); named != NamedKeyInputs().end()) {
    if (modifier == PcModifier::kAlone) return named->second.xtermPlain;
    char sequence[24];
    std::snprintf(sequence, sizeof sequence, named->second.xtermModified, XtermParameter(modifier));
    return sequence;
  }
  char alone = 0;
  if (const auto control = ControlKeys().find(row.key); control != ControlKeys().end()) {
    alone = control->second.second;
    if (modifier == PcModifier::kShift) return alone == '\t' ? "\x1b[Z" : std::string(1, alone);
  } else if (row.key.size() == 1) {
    alone = row.key[0];
    if (modifier == PcModifier::kShift) return ShiftedText(row);
  } else {
    return row.key;  // outside ASCII: its UTF-8
  }
  switch (modifier) {
    case PcModifier::kAlone: return std::string(1, alone);
    // Ctrl with a letter is its control code; terminals tell Ctrl with the rest only in the
    // CSI u form (xterm's modifyOtherKeys, kitty).
    case PcModifier::kCtrl:
      if (alone >= 'a' && alone <= 'z') return std::string(1, static_cast<char>(alone & 0x1F));
      return CsiU(static_cast<unsigned char>(alone), modifier);
    // Alt as a leading Esc; Alt+Esc only in the CSI u form (Esc Esc is two Escs).
    default: return alone == '\x1b' ? CsiU(27, modifier) : "\x1b" + std::string(1, alone);
  }
}

std::vector<std::string> TerminalKeysOf(const PcKeyboardRow& row, PcModifier modifier) {
  TerminalKeyDecoder decoder{TerminalKeyDecoder::Sequences{}};
  decoder.Feed(TerminalBytesOf(row, modifier));
  decoder.FlushPending();
  return decoder.TakeKeys();
}

std::vector<std::string> Keys(const std::string& key) { return key.empty() ? std::vector<std::string>{} : std::vector{key}; }

// The window keeps Alt+Enter (full screen) and Ctrl+F5 (screenshot) for itself.
bool WindowKeeps(const PcKeyboardRow& row, PcModifier modifier) {
  return (row.key == "Enter" && modifier == PcModifier::kAlt) || (row.key == "F5" && modifier == PcModifier::kCtrl);
}

TEST(PcKeyboardTest, TheTableIsRead) {
  const std::vector<PcKeyboardRow> rows = testing::ReadPcKeyboard();
  ASSERT_FALSE(rows.empty()) << "tests/support/pc_keyboard.txt";
  for (const PcKeyboardRow& row : rows) {
    for (const PcModifier modifier : testing::kPcModifiers) {
      EXPECT_FALSE(row.codes[static_cast<int>(modifier)].empty()) << row.key << " has every column";
    }
  }
}

TEST(PcKeyboardTest, TheWindowGivesThePcsKeys) {
  for (const PcKeyboardRow& row : testing::ReadPcKeyboard()) {
    for (const PcModifier modifier : testing::kPcModifiers) {
      const std::optional<std::string> expected = testing::ExpectedKey(row, modifier);
      if (!expected || WindowKeeps(row, modifier)) continue;
      EXPECT_EQ(WindowKeysOf(row, modifier), Keys(*expected)) << row.key << " " << testing::NameOf(modifier);
    }
  }
}

TEST(PcKeyboardTest, TheTerminalGivesThePcsKeys) {
  for (const PcKeyboardRow& row : testing::ReadPcKeyboard()) {
    for (const PcModifier modifier : testing::kPcModifiers) {
      const std::optional<std::string> expected = testing::ExpectedKey(row, modifier);
      if (!expected) continue;
      EXPECT_EQ(TerminalKeysOf(row, modifier), Keys(*expected)) << row.key << " " << testing::NameOf(modifier);
    }
  }
}

std::string TwoCharacterKey(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

// The keypad without NumLock is the cursor block, by the same reference: 7 Home, 8 Up, 9 PgUp,
// 4 Left, 5 the centre, 6 Right, 1 End, 2 Down, 3 PgDn, 0 Ins, the point Del. (A terminal sends
// the keypad as the cursor keys' own sequences, or as digits.)
TEST(WindowKeypadTest, WithoutNumLockIsTheCursorBlock) {
  const struct {
    SDL_Keycode key;
    int scanCode;
  } keypad[] = {{SDLK_KP_7, 71}, {SDLK_KP_8, 72}, {SDLK_KP_9, 73}, {SDLK_KP_4, 75}, {SDLK_KP_5, 76}, {SDLK_KP_6, 77},
                {SDLK_KP_1, 79}, {SDLK_KP_2, 80}, {SDLK_KP_3, 81}, {SDLK_KP_0, 82}, {SDLK_KP_PERIOD, 83}};
  for (const auto& [key, scanCode] : keypad) {
    EXPECT_EQ(TranslateKeyDown(key, KMOD_NONE).key, TwoCharacterKey(scanCode)) << SDL_GetKeyName(key);
    EXPECT_EQ(TranslateKeyDown(key, KMOD_NUM).key, "") << SDL_GetKeyName(key) << " with NumLock types its character";
  }
}

}  // namespace
}  // namespace velmo
