// The keys without a character, alone and with Shift, Ctrl or Alt, give the PC's scan codes in
// both keyboard hosts: the window's key presses and the terminal's xterm sequences, each checked
// against one table written from the PC keyboard reference.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "hosts/terminal/input/keys.h"
#include "hosts/window/keys.h"
#include "test_support.h"

namespace velmo {
namespace {

constexpr int kNone = -1;  // no two-character key for this combination

// The PC/AT enhanced keyboard's BIOS (int 16h, function 10h) gives these keys as 0 and the scan
// code. The grey cursor keys with Shift give their plain code; Tab alone is a character.
struct PcKeyRow {
  const char* name;
  SDL_Keycode windowKey;
  const char* xtermPlain;     // the key alone
  const char* xtermModified;  // with xterm's modifier parameter for %d
  int plain;
  int shift;
  int ctrl;
  int alt;
};

void PrintTo(const PcKeyRow& row, std::ostream* out) { *out << row.name; }

constexpr PcKeyRow kPcKeys[] = {
    {"F1", SDLK_F1, "\x1bOP", "\x1b[1;%dP", 59, 84, 94, 104},
    {"F2", SDLK_F2, "\x1bOQ", "\x1b[1;%dQ", 60, 85, 95, 105},
    {"F3", SDLK_F3, "\x1bOR", "\x1b[1;%dR", 61, 86, 96, 106},
    {"F4", SDLK_F4, "\x1bOS", "\x1b[1;%dS", 62, 87, 97, 107},
    {"F5", SDLK_F5, "\x1b[15~", "\x1b[15;%d~", 63, 88, 98, 108},
    {"F6", SDLK_F6, "\x1b[17~", "\x1b[17;%d~", 64, 89, 99, 109},
    {"F7", SDLK_F7, "\x1b[18~", "\x1b[18;%d~", 65, 90, 100, 110},
    {"F8", SDLK_F8, "\x1b[19~", "\x1b[19;%d~", 66, 91, 101, 111},
    {"F9", SDLK_F9, "\x1b[20~", "\x1b[20;%d~", 67, 92, 102, 112},
    {"F10", SDLK_F10, "\x1b[21~", "\x1b[21;%d~", 68, 93, 103, 113},
    {"F11", SDLK_F11, "\x1b[23~", "\x1b[23;%d~", 133, 135, 137, 139},
    {"F12", SDLK_F12, "\x1b[24~", "\x1b[24;%d~", 134, 136, 138, 140},
    {"Home", SDLK_HOME, "\x1b[H", "\x1b[1;%dH", 71, 71, 119, 151},
    {"Up", SDLK_UP, "\x1b[A", "\x1b[1;%dA", 72, 72, 141, 152},
    {"PageUp", SDLK_PAGEUP, "\x1b[5~", "\x1b[5;%d~", 73, 73, 132, 153},
    {"Left", SDLK_LEFT, "\x1b[D", "\x1b[1;%dD", 75, 75, 115, 155},
    {"Right", SDLK_RIGHT, "\x1b[C", "\x1b[1;%dC", 77, 77, 116, 157},
    {"End", SDLK_END, "\x1b[F", "\x1b[1;%dF", 79, 79, 117, 159},
    {"Down", SDLK_DOWN, "\x1b[B", "\x1b[1;%dB", 80, 80, 145, 160},
    {"PageDown", SDLK_PAGEDOWN, "\x1b[6~", "\x1b[6;%d~", 81, 81, 118, 161},
    {"Insert", SDLK_INSERT, "\x1b[2~", "\x1b[2;%d~", 82, 82, 146, 162},
    {"Delete", SDLK_DELETE, "\x1b[3~", "\x1b[3;%d~", 83, 83, 147, 163},
    // The keypad's 5 without NumLock; with Shift or Alt the PC gives no code of its own.
    {"KeypadCentre", SDLK_KP_5, "\x1b[E", "\x1b[1;%dE", 76, kNone, 143, kNone},
    // Tab with a modifier: xterm's Shift+Tab is CSI Z, the others the CSI u form of code 9.
    {"Tab", SDLK_TAB, nullptr, "\x1b[9;%du", kNone, 15, 148, 165},
};

struct Modifier {
  const char* name;
  Uint16 window;
  int xtermParameter;  // xterm: 1 + (Shift 1, Alt 2, Ctrl 4)
  int PcKeyRow::*code;
};

constexpr Modifier kModifiers[] = {{"alone", KMOD_NONE, 1, &PcKeyRow::plain},
                                   {"Shift", KMOD_LSHIFT, 2, &PcKeyRow::shift},
                                   {"Ctrl", KMOD_LCTRL, 5, &PcKeyRow::ctrl},
                                   {"Alt", KMOD_LALT, 3, &PcKeyRow::alt}};

std::string TwoCharacterKey(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

std::string XtermSequence(const PcKeyRow& row, const Modifier& modifier) {
  if (modifier.xtermParameter == 1) return row.xtermPlain;
  if (std::string(row.name) == "Tab" && modifier.xtermParameter == 2) return "\x1b[Z";
  char sequence[24];
  std::snprintf(sequence, sizeof sequence, row.xtermModified, modifier.xtermParameter);
  return sequence;
}

class PcKeys : public ::testing::TestWithParam<PcKeyRow> {};

TEST_P(PcKeys, TheWindowGivesThePcsScanCodes) {
  for (const Modifier& modifier : kModifiers) {
    const int code = GetParam().*modifier.code;
    if (code == kNone) continue;
    // The window keeps Ctrl+F5 for its screenshot.
    if (GetParam().windowKey == SDLK_F5 && modifier.window == KMOD_LCTRL) continue;
    EXPECT_EQ(TranslateKeyDown(GetParam().windowKey, modifier.window).key, TwoCharacterKey(code)) << modifier.name;
  }
}

TEST_P(PcKeys, TheTerminalGivesThePcsScanCodes) {
  for (const Modifier& modifier : kModifiers) {
    const int code = GetParam().*modifier.code;
    if (code == kNone) continue;
    TerminalKeyDecoder decoder{TerminalKeyDecoder::Sequences{}};
    decoder.Feed(XtermSequence(GetParam(), modifier));
    decoder.FlushPending();
    EXPECT_EQ(decoder.TakeKeys(), std::vector<std::string>{TwoCharacterKey(code)}) << modifier.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, PcKeys, ::testing::ValuesIn(kPcKeys), testing::CaseName());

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
