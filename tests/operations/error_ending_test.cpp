// The error ending: its text on the display, the dropped type-ahead, the awaited key, the restore
// and the exit status; and the normal end's restore of the start-up mode.
#include <gtest/gtest.h>

#include <new>

#include "graphics.h"
#include "program.h"
#include "screen.h"
#include "snapshot/snapshot.h"
#include "test_support.h"

namespace velmo {
namespace {

// The plan "end:<path>" has the machine write its text snapshot while the ending is still on the
// display. The tests read that file after the run, because by then the start-up mode is set back
// and the display no longer shows the message.
Settings SnapshotAtEnd(const std::string& path) {
  Settings settings;
  settings.snapshots = ParseSnapshotPlan("end:" + path);
  return settings;
}

// The text is printed without a line end, so the cursor stays behind it on the first row, and the
// ending has to start its message on a fresh row. FillBox then raises the error, since it needs a
// graphics mode.
void FillBoxInTextMode() {
  SetScreenMode(0);
  PrintText("partial", false);
  FillBox(0, 0, 1, 1, 1);
}

TEST(ErrorEndingTest, ShowsTheMessageAwaitsAKeyAndExitsWithOne) {
  const std::string dir = testing::MakeTempDirectory("error-ending");
  // The number with each key is the keyboard read at which it becomes waiting, so "x" arrives at
  // the first read, the one the ending makes.
  testing::HeadlessMachine machine({{1, "x"}}, SnapshotAtEnd(dir + "/end.txt"));
  EXPECT_EQ(RunOnMachine(machine.machine(), FillBoxInTextMode), 1);
  const auto rows = testing::ReadTextSnapshot(dir + "/end.txt").characters;
  EXPECT_EQ(rows[0], "partial" + std::string(73, ' '));
  const std::string message = "Illegal function call in module test     at address 0000:0003";
  EXPECT_EQ(rows[1], message + std::string(80 - message.size(), ' '));
  EXPECT_EQ(rows[2], std::string(80, ' '));
  EXPECT_EQ(rows[3], "Hit any key to return to system" + std::string(49, ' '));
  EXPECT_EQ(machine.machine().KeyboardReads(), 1);  // the awaited key counts as a read
  EXPECT_TRUE(machine.machine().keys.Empty());
}

// The poll is read 1: it makes "a" and "b" waiting and takes "a", which leaves "b" in the queue
// when the missing mode 5 raises the error.
void PollThenFail() {
  PollKey();
  SetScreenMode(5);
}

TEST(ErrorEndingTest, DropsKeysTypedAheadAndTakesTheNextOne) {
  testing::HeadlessMachine machine({{1, "a"}, {1, "b"}, {2, "c"}, {3, "d"}});
  EXPECT_EQ(RunOnMachine(machine.machine(), PollThenFail), 1);
  // One read is the poll, the other the wait of the ending.
  EXPECT_EQ(machine.machine().KeyboardReads(), 2);
  // "b" was typed ahead and dropped; "c" was the awaited key; "d" never became waiting.
  EXPECT_TRUE(machine.machine().keys.Empty());
}

// This is not a ProgramError, so it tests that the run turns the library's own exception into a
// message and exit status 1.
void RunOutOfMemory() { throw std::bad_alloc(); }

TEST(ErrorEndingTest, FailedAllocationIsOutOfMemory) {
  const std::string dir = testing::MakeTempDirectory("out-of-memory");
  testing::HeadlessMachine machine({}, SnapshotAtEnd(dir + "/end.txt"));
  EXPECT_EQ(RunOnMachine(machine.machine(), RunOutOfMemory), 1);
  const auto rows = testing::ReadTextSnapshot(dir + "/end.txt").characters;
  // The 46 characters end after the first two digits of the address, so the rest of it may vary.
  EXPECT_EQ(rows[0].substr(0, 46), "Out of memory in module test     at address 00");
}

// The "x" goes into the last row, so each line of the ending after it must scroll the page.
void FailInMode12() {
  SetScreenMode(12);
  LocateCursor(30, 70);
  PrintText("x", false);
  DrawCircle(1, 1, -1, 1);
}

TEST(ErrorEndingTest, InAGraphicsModeItScrollsAndTheStartupModeComesBack) {
  const std::string dir = testing::MakeTempDirectory("error-graphics");
  testing::HeadlessMachine machine({}, SnapshotAtEnd(dir + "/end.txt"));
  EXPECT_EQ(RunOnMachine(machine.machine(), FailInMode12), 1);
  const auto rows = testing::ReadTextSnapshot(dir + "/end.txt").characters;
  ASSERT_EQ(rows.size(), 30U);
  // Three scrolls carry the "x" from row index 29 to 26. The message, a blank row and the key
  // prompt fill 27 to 29.
  EXPECT_EQ(rows[26].substr(69, 1), "x");
  EXPECT_EQ(rows[27].substr(0, 21), "Illegal function call");
  EXPECT_EQ(rows[29].substr(0, 31), "Hit any key to return to system");
  EXPECT_EQ(machine.display().Mode().number, 0);  // set back after the snapshot
}

// Page 1 is drawn on while page 0 is shown.
void FailWhileDrawingOnAHiddenPage() {
  SetScreenMode(9);
  SelectPages(1, 0);
  DrawCircle(10, 10, -1, 15);
}

TEST(ErrorEndingTest, ShowsItsMessageOnTheVisiblePage) {
  const std::string dir = testing::MakeTempDirectory("error-hidden-page");
  testing::HeadlessMachine machine({}, SnapshotAtEnd(dir + "/end.txt"));
  EXPECT_EQ(RunOnMachine(machine.machine(), FailWhileDrawingOnAHiddenPage), 1);
  EXPECT_EQ(testing::ReadTextSnapshot(dir + "/end.txt").characters[0].substr(0, 21), "Illegal function call");
}

void EndInMode12() {
  SetScreenMode(12);
  FillBox(0, 0, 10, 10, 3);
  EndProgram();
}

TEST(EndProgramTest, SetsTheStartupModeBackAnewAndExitsWithZero) {
  testing::HeadlessMachine machine;
  EXPECT_EQ(RunOnMachine(machine.machine(), EndInMode12), 0);
  const Display& display = machine.display();
  EXPECT_EQ(display.Mode().number, 0);
  // Each cell takes two hex digits, so these are two cells of colour 7 on 0.
  EXPECT_EQ(testing::ReadTextSnapshotRows(TextSnapshot(display)).attributes[0].substr(0, 4), "0707");
}

// It returns without EndProgram, which must end the run with status 0 too. The text is on page 0,
// before page 2 is selected.
void EndOnPageTwoOfTheTextMode() {
  PrintText("left as it was");
  SetScreenMode(0, 2, 2);
}

TEST(EndProgramTest, SameModeKeepsTheScreenButSetsThePagesBack) {
  testing::HeadlessMachine machine;
  EXPECT_EQ(RunOnMachine(machine.machine(), EndOnPageTwoOfTheTextMode), 0);
  EXPECT_EQ(machine.display().VisiblePage(), 0);
  EXPECT_EQ(testing::ReadTextSnapshotRows(TextSnapshot(machine.display())).characters[0].substr(0, 14),
            "left as it was");
}

}  // namespace
}  // namespace velmo
