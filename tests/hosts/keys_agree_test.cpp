// The window and the terminal give the same PC key for the same key pressed: the terminal's
// byte sequence (xterm's, with its modifier parameter) against the window's key press.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "hosts/terminal/input/keys.h"
#include "hosts/window/keys.h"
#include "test_support.h"

namespace velmo {
namespace {

struct SameKey {
  const char* name;
  std::string terminalBytes;
  SDL_Keycode windowKey;
  Uint16 windowModifiers;
};

void PrintTo(const SameKey& key, std::ostream* out) { *out << key.name; }

class HostsAgree : public ::testing::TestWithParam<SameKey> {};

TEST_P(HostsAgree, OnThePcKey) {
  TerminalKeyDecoder decoder{TerminalKeyDecoder::Sequences{}};
  decoder.Feed(GetParam().terminalBytes);
  decoder.FlushPending();
  const std::vector<std::string> terminal = decoder.TakeKeys();
  ASSERT_EQ(terminal.size(), 1U);
  EXPECT_EQ(terminal.front(), TranslateKeyDown(GetParam().windowKey, GetParam().windowModifiers).key);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HostsAgree,
    ::testing::Values(SameKey{"F11", "\x1b[23~", SDLK_F11, KMOD_NONE}, SameKey{"F12", "\x1b[24~", SDLK_F12, KMOD_NONE},
                      SameKey{"ShiftTab", "\x1b[Z", SDLK_TAB, KMOD_LSHIFT},
                      SameKey{"ShiftF1", "\x1b[1;2P", SDLK_F1, KMOD_LSHIFT},
                      SameKey{"CtrlF10", "\x1b[21;5~", SDLK_F10, KMOD_LCTRL},
                      SameKey{"AltF12", "\x1b[24;3~", SDLK_F12, KMOD_LALT},
                      SameKey{"CtrlRight", "\x1b[1;5C", SDLK_RIGHT, KMOD_LCTRL},
                      SameKey{"AltDelete", "\x1b[3;3~", SDLK_DELETE, KMOD_LALT},
                      SameKey{"ShiftUp", "\x1b[1;2A", SDLK_UP, KMOD_LSHIFT},
                      SameKey{"PageDown", "\x1b[6~", SDLK_PAGEDOWN, KMOD_NONE}),
    testing::CaseName());

}  // namespace
}  // namespace velmo
