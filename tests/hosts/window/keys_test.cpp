// The window's keys: SDL key presses and text input turned into the PC's keys, and the two key
// combinations the host keeps.
#include <gtest/gtest.h>

#include <ostream>

#include "hosts/window/keys.h"
#include "machine/key_queue.h"
#include "test_support.h"

namespace velmo {
namespace {

// One row of the key table: a key and the modifiers held with it go into TranslateKeyDown, and the
// key string and host action that must come back are compared with the last two fields.
struct KeyDownCase {
  const char* name;
  SDL_Keycode key;
  // A mask of SDL's KMOD_ bits, which can be combined with |. SDL has separate bits for left and
  // right, so the Ctrl rows use both KMOD_LCTRL and KMOD_RCTRL.
  Uint16 modifiers;
  // Empty means the press itself gives no key: it types text, is a modifier alone, or is kept by
  // the host.
  std::string expected;
  // Defaults to none, so only the rows for the host's own combinations name an action.
  HostKeyAction action = HostKeyAction::kNone;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KeyDownCase; a failure then shows the row's name instead of its raw bytes.
void PrintTo(const KeyDownCase& testCase, std::ostream* out) { *out << testCase.name; }

class KeyDownTranslation : public ::testing::TestWithParam<KeyDownCase> {};

TEST_P(KeyDownTranslation, GivesThePcKey) {
  const WindowKeyPress press = TranslateKeyDown(GetParam().key, GetParam().modifiers);
  EXPECT_EQ(press.key, GetParam().expected);
  // Checked on every row along with the key: a host combination must give its action and no key,
  // and any other press must give no action.
  EXPECT_EQ(press.action, GetParam().action);
}

// Modifiers change the outcome for the same key: F5 alone is ExtendedKey(63), but with Ctrl it is
// a screenshot and an empty key. Q with Ctrl and Alt gives ExtendedKey(16), while KMOD_MODE leaves
// it empty even with Ctrl held. Ctrl with a letter gives its place in the alphabet: A is 1, Z is
// 26 (0x1a).
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyDownTranslation,
    ::testing::Values(
        KeyDownCase{"Up", SDLK_UP, KMOD_NONE, ExtendedKey(72)}, KeyDownCase{"Down", SDLK_DOWN, KMOD_NONE, ExtendedKey(80)},
        KeyDownCase{"Left", SDLK_LEFT, KMOD_NONE, ExtendedKey(75)},
        KeyDownCase{"Right", SDLK_RIGHT, KMOD_NONE, ExtendedKey(77)},
        KeyDownCase{"Home", SDLK_HOME, KMOD_NONE, ExtendedKey(71)}, KeyDownCase{"End", SDLK_END, KMOD_NONE, ExtendedKey(79)},
        KeyDownCase{"PageUp", SDLK_PAGEUP, KMOD_NONE, ExtendedKey(73)},
        KeyDownCase{"PageDown", SDLK_PAGEDOWN, KMOD_NONE, ExtendedKey(81)},
        KeyDownCase{"Insert", SDLK_INSERT, KMOD_NONE, ExtendedKey(82)},
        KeyDownCase{"Delete", SDLK_DELETE, KMOD_NONE, ExtendedKey(83)},
        KeyDownCase{"F1", SDLK_F1, KMOD_NONE, ExtendedKey(59)}, KeyDownCase{"F10", SDLK_F10, KMOD_NONE, ExtendedKey(68)},
        KeyDownCase{"ShiftedArrowIsTheArrow", SDLK_UP, KMOD_LSHIFT, ExtendedKey(72)},
        KeyDownCase{"KeypadWithoutNumLockMoves", SDLK_KP_8, KMOD_NONE, ExtendedKey(72)},
        KeyDownCase{"KeypadWithNumLockTypes", SDLK_KP_8, KMOD_NUM, ""},
        KeyDownCase{"Enter", SDLK_RETURN, KMOD_NONE, "\r"}, KeyDownCase{"KeypadEnter", SDLK_KP_ENTER, KMOD_NUM, "\r"},
        KeyDownCase{"Esc", SDLK_ESCAPE, KMOD_NONE, "\x1b"}, KeyDownCase{"Tab", SDLK_TAB, KMOD_NONE, "\t"},
        KeyDownCase{"ShiftTab", SDLK_TAB, KMOD_LSHIFT, ExtendedKey(15)},
        KeyDownCase{"Backspace", SDLK_BACKSPACE, KMOD_NONE, "\b"},
        KeyDownCase{"CtrlA", SDLK_a, KMOD_LCTRL, "\x01"}, KeyDownCase{"CtrlZ", SDLK_z, KMOD_RCTRL, "\x1a"},
        KeyDownCase{"CtrlAltLetterIsAltAsOnThePc", SDLK_q, KMOD_LCTRL | KMOD_LALT, ExtendedKey(16)},
        KeyDownCase{"AltGrLetterTypesText", SDLK_q, KMOD_MODE, ""},
        KeyDownCase{"AltGrWithCtrlStillTypesText", SDLK_q, KMOD_MODE | KMOD_LCTRL, ""},
        KeyDownCase{"LetterTypesText", SDLK_q, KMOD_NONE, ""}, KeyDownCase{"SpaceTypesText", SDLK_SPACE, KMOD_NONE, ""},
        KeyDownCase{"ShiftAlone", SDLK_LSHIFT, KMOD_LSHIFT, ""},
        KeyDownCase{"AltEnterIsTheHosts", SDLK_RETURN, KMOD_LALT, "", HostKeyAction::kToggleFullScreen},
        KeyDownCase{"CtrlF5IsTheHosts", SDLK_F5, KMOD_LCTRL, "", HostKeyAction::kScreenshot},
        KeyDownCase{"F5AloneIsTheProgramsF5", SDLK_F5, KMOD_NONE, ExtendedKey(63)},
        KeyDownCase{"F11", SDLK_F11, KMOD_NONE, ExtendedKey(133)}, KeyDownCase{"F12", SDLK_F12, KMOD_NONE, ExtendedKey(134)},
        KeyDownCase{"ShiftF1", SDLK_F1, KMOD_LSHIFT, ExtendedKey(84)},
        KeyDownCase{"AltF12", SDLK_F12, KMOD_LALT, ExtendedKey(140)},
        KeyDownCase{"CtrlRight", SDLK_RIGHT, KMOD_RCTRL, ExtendedKey(116)},
        KeyDownCase{"AltHome", SDLK_HOME, KMOD_LALT, ExtendedKey(151)},
        KeyDownCase{"CtrlTab", SDLK_TAB, KMOD_LCTRL, ExtendedKey(148)},
        KeyDownCase{"KeypadCentreWithoutNumLock", SDLK_KP_5, KMOD_NONE, ExtendedKey(76)}),
    testing::CaseName());

TEST(TextInputTranslationTest, GivesOneKeyPerCharacterInTheDisplaysCharacterSet) {
  EXPECT_EQ(TranslateTextInput("q"), std::vector<std::string>{"q"});
  // The outer parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(TranslateTextInput("Q "), (std::vector<std::string>{"Q", " "}));
  // é, ü and £ are in the display's set (0x82, 0x81, 0x9C); € and 😀 are not and are dropped.
  EXPECT_EQ(TranslateTextInput("\xC3\xA9\xC3\xBC\xC2\xA3"),
            (std::vector<std::string>{"\x82", "\x81", "\x9C"}));
  // The literal is split around the a because a hex escape takes in every hex digit after it, and
  // a is one.
  EXPECT_EQ(TranslateTextInput("\xE2\x82\xAC" "a" "\xF0\x9F\x98\x80"), std::vector<std::string>{"a"});
  // 0xC3 opens a two-byte UTF-8 sequence; with no second byte it must yield no key.
  EXPECT_TRUE(TranslateTextInput("\xC3").empty());  // a cut sequence
  // Control characters are keys of their own presses, never text: none typed as text counts.
  EXPECT_TRUE(TranslateTextInput("\x01\t\x1b\x7f").empty());
}

}  // namespace
}  // namespace velmo
