// The host controls shared by the window, the terminal and the page: which PC keys they are,
// what each does, and how long the status line stays.
#include "hosts/controls.h"

#include <gtest/gtest.h>

#include <ostream>

#include "test_support.h"

namespace velmo {
namespace {

using std::chrono::milliseconds;
using Clock = HostControls::Clock;

// A fixed instant instead of Clock::now(): the tests pass kAt plus an offset, so the two-second
// limits are checked to the millisecond without sleeping. It lies an hour past the epoch, so a
// default time_point inside the controls cannot equal it.
const Clock::time_point kAt = Clock::time_point{} + std::chrono::hours(1);
// The true is what makes the help offer Pause/Ctrl+F8; the terminal's description further down
// passes false and gets Ctrl+F8 alone. The key pair at the end becomes a help line of its own.
const HostDescription kWindow{"window", "surface", "24-bit colour", true, {{"Alt+Enter", "full screen"}}};

struct KeyCase {
  const char* name;
  // A function key is two bytes, a NUL and then a code, so the cases build it with an explicit
  // length of 2. From the literal alone the string would end at the NUL and be empty.
  std::string key;  // as the PC gives it
  // kNone means the key is not the host's and goes on to the program.
  HostControl control;
};

void PrintTo(const KeyCase& testCase, std::ostream* out) { *out << testCase.name; }

class ControlKey : public ::testing::TestWithParam<KeyCase> {};

// The kNone cases guard the program's keys against a match that is too loose. F8 is 0x42 plain,
// 0x5B with Shift and 0x6F with Alt, and must not pause as 0x65 does; the one-byte string 0x65 has
// the same number but no leading NUL.
TEST_P(ControlKey, IsTheHostsOrTheProgramsByItsPcCode) {
  EXPECT_EQ(ControlOfPcKey(GetParam().key), GetParam().control);
}

// The PC's codes for Ctrl with the function keys, as its keyboard BIOS gives them.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlKey,
    ::testing::Values(KeyCase{"CtrlF1Help", std::string("\0\x5E", 2), HostControl::kHelp},
                      KeyCase{"CtrlF2Status", std::string("\0\x5F", 2), HostControl::kStatus},
                      KeyCase{"CtrlF8Pause", std::string("\0\x65", 2), HostControl::kPause},
                      KeyCase{"CtrlF9Slower", std::string("\0\x66", 2), HostControl::kSlower},
                      KeyCase{"CtrlF10Faster", std::string("\0\x67", 2), HostControl::kFaster},
                      KeyCase{"CtrlF11StartSpeed", std::string("\0\x89", 2), HostControl::kStartSpeed},
                      KeyCase{"PlainF8", std::string("\0\x42", 2), HostControl::kNone},
                      KeyCase{"ShiftF8", std::string("\0\x5B", 2), HostControl::kNone},
                      KeyCase{"AltF8", std::string("\0\x6F", 2), HostControl::kNone},
                      KeyCase{"CtrlF5", std::string("\0\x62", 2), HostControl::kNone},
                      KeyCase{"CtrlF12", std::string("\0\x8A", 2), HostControl::kNone},
                      KeyCase{"LetterWithTheSameCode", std::string("\x65"), HostControl::kNone},
                      KeyCase{"Nothing", std::string(), HostControl::kNone}),
    testing::CaseName());

TEST(HostControlsTest, EachControlActsOnTheRunAndIsAnsweredOnTheStatusLine) {
  RunControls run(Speed::Times(1));
  HostControls controls;
  controls.Use(run);
  EXPECT_TRUE(controls.OverlayAt(kAt, kWindow).Empty());
  // Ctrl+F10 moves one step along the list of speeds, from 1x to 2x, and the true tells the host
  // not to pass the key on.
  EXPECT_TRUE(controls.TakeKey(std::string("\0\x67", 2), kAt));
  EXPECT_EQ(run.CurrentSpeed(), Speed::Times(2));
  EXPECT_EQ(controls.OverlayAt(kAt, kWindow).status, "window: surface, 24-bit colour | speed 2x | running | not recording");
  EXPECT_FALSE(controls.TakeKey("x", kAt));
  // Set on the run and not through the controls: the status line reads the run's state when the
  // overlay is asked for, so it now ends in "recording".
  run.SetRecording(true);
  controls.Act(HostControl::kPause, kAt + milliseconds(100));
  EXPECT_TRUE(run.Paused());
  EXPECT_EQ(controls.OverlayAt(kAt, kWindow).status, "window: surface, 24-bit colour | speed 2x | paused | recording");
  // Back from 2x to the 1x that the run was constructed with; the step down after it then lands on
  // 0.5x, the next lower speed in the list.
  controls.Act(HostControl::kStartSpeed, kAt);
  EXPECT_EQ(run.CurrentSpeed(), Speed::Times(1));
  controls.Act(HostControl::kSlower, kAt);
  EXPECT_EQ(run.CurrentSpeed(), Speed::Times(0.5));
}

TEST(HostControlsTest, TheStatusLineStaysTwoSecondsAndForAsLongAsPaused) {
  RunControls run(Speed::Times(1));
  HostControls controls;
  controls.Use(run);
  controls.Act(HostControl::kStatus, kAt);
  // The end is exclusive: the line is still there at 1999 ms and gone at 2000 ms.
  EXPECT_FALSE(controls.OverlayAt(kAt + milliseconds(1999), kWindow).status.empty());
  EXPECT_TRUE(controls.OverlayAt(kAt + milliseconds(2000), kWindow).status.empty());
  controls.Act(HostControl::kPause, kAt);
  EXPECT_FALSE(controls.OverlayAt(kAt + std::chrono::minutes(5), kWindow).status.empty());
  // The second pause resumes the run, which lifts the hold on the line; 2000 ms after this press
  // it is gone again.
  controls.Act(HostControl::kPause, kAt + std::chrono::minutes(5));
  EXPECT_TRUE(controls.OverlayAt(kAt + std::chrono::minutes(5) + milliseconds(2000), kWindow).status.empty());
}

TEST(HostControlsTest, ASayingLeadsTheStatusLineForItsTwoSecondsOnly) {
  RunControls run(Speed::Unpaced());
  HostControls controls;
  controls.Use(run);
  controls.Say("screenshot /home/u/velmo1-001.png", kAt);
  EXPECT_EQ(controls.OverlayAt(kAt, kWindow).status,
            "screenshot /home/u/velmo1-001.png | window: surface, 24-bit colour | speed max | running | not recording");
  controls.Act(HostControl::kPause, kAt + milliseconds(500));  // a control's answer replaces it
  // rfind from position 0 can match nowhere but at the start, so this asks whether the line begins
  // with "window:". At 600 ms the saying's own two seconds are not over, so it was replaced and
  // did not run out.
  EXPECT_EQ(controls.OverlayAt(kAt + milliseconds(600), kWindow).status.rfind("window:", 0), 0U);
}

TEST(HostControlsTest, TheHelpTogglesListsThisHostsKeysAndIsTakenOnlyWhenChanged) {
  RunControls run(Speed::Times(3));
  HostControls controls;
  controls.Use(run);
  // Nothing has been shown yet and nothing is to be shown, so there is no change for the host to
  // draw.
  EXPECT_EQ(controls.TakeChangedOverlay(kAt, kWindow), std::nullopt);
  controls.Act(HostControl::kHelp, kAt);
  const std::optional<HostOverlay> shown = controls.TakeChangedOverlay(kAt, kWindow);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->status.empty());
  const std::vector<std::string> expected{
      "Keys of the window (not given to the program)",
      "",
      "Pause/Ctrl+F8  pause / resume",
      "Ctrl+F9        slower",
      "Ctrl+F10       faster",
      "Ctrl+F11       back to the start speed (3x)",
      "Ctrl+F2        this status line",
      "Ctrl+F1        this help (again to close)",
      "Alt+Enter      full screen",
      "",
      "Speeds: 0.1x 0.25x 0.5x 1x 2x 3x 5x 10x 30x 100x max",
      "Every other key goes to the program.",
  };
  EXPECT_EQ(shown->help, expected);
  // Taking the overlay marks it as seen, so the same help is not handed out a second time.
  EXPECT_EQ(controls.TakeChangedOverlay(kAt + milliseconds(10), kWindow), std::nullopt);
  controls.Act(HostControl::kHelp, kAt);
  // Closing the help is a change too: the host gets an empty overlay, not nullopt, and so learns
  // that it must clear the help from the screen.
  EXPECT_EQ(controls.TakeChangedOverlay(kAt, kWindow), HostOverlay{});
  // A terminal has no Pause key: its help does not offer one.
  controls.Act(HostControl::kHelp, kAt);
  const HostDescription terminal{"terminal", "text", "256 colours", false, {}};
  // Index 2 is the first key line, after the title and the blank line.
  EXPECT_EQ(controls.OverlayAt(kAt, terminal).help[2], "Ctrl+F8        pause / resume");
}

}  // namespace
}  // namespace velmo
