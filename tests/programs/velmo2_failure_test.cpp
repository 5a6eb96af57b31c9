// The error endings velmo2 can meet, each in the display state it meets it: mode 9 with page 0
// both drawn on and shown, so the message is seen; then status 1 and the start-up mode back.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <ostream>
#include <string>

#include "graphics.h"
#include "program.h"
#include "screen.h"
#include "snapshot/snapshot.h"
#include "test_support.h"

namespace velmo {
namespace {

// The display model always has page 1 of mode 9 and mode 12, so a page or a mode the display
// lacks stands in for a smaller adapter; the check and the ending are the same.
void SecondPageMissingAtTheFirstFrame() {
  SetScreenMode(9);
  PrintText("Velmo 1999");
  ClearScreen();
  SelectPages(2, 0);
}

void FinalModeMissingAfterAFrame() {
  SetScreenMode(9);
  SelectPages(1, 0);
  ClearScreen();
  FillBox(10, 200, 10, 200, 15);
  SelectPages(0, 0);
  CopyPage(1, 0);
  PollKey();
  SetScreenMode(12, 1, 0);
}

// The banner bitmap is allocated right after the switch to mode 9.
void BitmapAllocationFails() {
  SetScreenMode(9);
  throw std::bad_alloc();
}

struct FailureCase {
  const char* name;
  void (*routine)();
  const char* message;
};

void PrintTo(const FailureCase& testCase, std::ostream* out) { *out << testCase.name; }

class Velmo2Failures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Velmo2Failures, ShowTheirMessageOnTheShownPageAndEndWithStatusOne) {
  const std::string dir = testing::MakeTempDirectory(std::string("velmo2-") + GetParam().name);
  Settings settings;
  settings.snapshots = ParseSnapshotPlan("end:" + dir + "/end.txt,end:" + dir + "/end.png");
  testing::HeadlessMachine machine({{1, "x"}, {2, "x"}}, settings);

  EXPECT_EQ(RunOnMachine(machine.machine(), GetParam().routine), 1);
  const auto rows = testing::ReadTextSnapshot(dir + "/end.txt").characters;
  ASSERT_EQ(rows.size(), 25U);  // taken in mode 9, before the restore
  const std::string line = std::string(GetParam().message) + " in module test     at address ";
  EXPECT_EQ(rows[0].substr(0, line.size()), line);
  EXPECT_EQ(rows[2].substr(0, 31), "Hit any key to return to system");
  const auto picture = testing::ReadIndexedPng(dir + "/end.png");
  EXPECT_EQ(picture.height, 350);
  EXPECT_NE(std::count(picture.pixels.begin(), picture.pixels.end(), 15), 0) << "the message's glyphs are drawn";
  EXPECT_EQ(machine.display().Mode().number, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Velmo2Failures,
    ::testing::Values(FailureCase{"SecondPageMissing", SecondPageMissingAtTheFirstFrame, "Illegal function call"},
                      FailureCase{"FinalModeMissing", FinalModeMissingAfterAFrame, "Illegal function call"},
                      FailureCase{"BitmapNotAllocated", BitmapAllocationFails, "Out of memory"}),
    testing::CaseName());

}  // namespace
}  // namespace velmo
