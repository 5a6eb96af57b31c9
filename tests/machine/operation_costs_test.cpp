// What the screen operations charge to the machine clock, as figures of the reference PC written
// out here, not taken from the cost table: one operation at a time, and the programs' passes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "delay_loop.h"
#include "errors.h"
#include "graphics.h"
#include "machine/pace.h"
#include "screen.h"
#include "test_support.h"

namespace velmo {
namespace {

// A figure of the reference PC in microseconds, as the clock counts it.
EmulatedDuration Us(double microseconds) {
  return EmulatedDuration(static_cast<EmulatedDuration::rep>(std::llround(microseconds * 1000.0)));
}

struct CostCase {
  const char* name;
  Int16 mode;
  std::function<void()> operation;
  double microseconds;
};

void PrintTo(const CostCase& testCase, std::ostream* out) { *out << testCase.name; }

class OperationCost : public ::testing::TestWithParam<CostCase> {};

TEST_P(OperationCost, ChargesTheReferencePcsTime) {
  testing::HeadlessMachine machine({{1, "x"}});
  SetScreenMode(GetParam().mode);
  const EmulatedDuration before = machine.machine().clock.Elapsed();
  GetParam().operation();
  EXPECT_EQ(machine.machine().clock.Elapsed() - before, Us(GetParam().microseconds));
}

// The arithmetic beside each figure: a call's own cost, then its work (characters printed, rows
// and pixels filled, points of a circle) at the cost of each.
INSTANTIATE_TEST_SUITE_P(
    Cases, OperationCost,
    ::testing::Values(
        CostCase{"KeyboardRead", 0, [] { PollKey(); }, 60},
        CostCase{"NewMode", 0, [] { SetScreenMode(12); }, 30'000},
        CostCase{"OtherPages", 9, [] { SelectPages(1, 0); }, 150},
        CostCase{"SamePages", 9, [] { SetScreenMode(9, 0, 0); }, 40},
        CostCase{"TextColours", 0, [] { SetTextColors(7, 1); }, 40},
        CostCase{"Locate", 0, [] { LocateCursor(13, 2, 0); }, 40},
        CostCase{"TimeOfDay", 12, [] { TimeOfDay(); }, 150},
        CostCase{"PrintInTextMode", 0, [] { PrintText("abc"); }, 137},             // 80 + 3 x (18 + 1)
        CostCase{"PrintIn640x350", 9, [] { PrintText("abc", false); }, 239},       // 80 + 3 x (18 + 14 x 2.5)
        CostCase{"PrintIn640x480", 12, [] { PrintText("abc"); }, 254},             // 80 + 3 x (18 + 16 x 2.5)
        CostCase{"PrintNumber", 12, [] { PrintNumber(95); }, 612},                 // 80 + 300 + 4 x 58
        CostCase{"ClearText", 0, [] { ClearScreen(); }, 2'100},                    // 100 + 2000 x 1
        CostCase{"Clear640x350", 9, [] { ClearScreen(); }, 11'300},                // 100 + 224000 x 0.05
        CostCase{"CopyPage640x350", 9, [] { CopyPage(1, 0); }, 44'900},           // 100 + 224000 x 0.2
        CostCase{"CopyPageOntoItself", 9, [] { CopyPage(1, 1); }, 40},
        CostCase{"FillBox", 12, [] { FillBox(450, 275, 442, 245, 0); }, 105.95},   // 30 + 31 x 2 + 279 x 0.05
        CostCase{"FillBoxClipped", 12, [] { FillBox(-5, -5, 4, 4, 1); }, 41.25},   // 30 + 5 x 2 + 25 x 0.05
        CostCase{"FillBoxOffScreen", 9, [] { FillBox(-5, 200, -5, 200, 1); }, 30},
        CostCase{"FillBoxWholeScreen", 12, [] { FillBox(0, 0, 640, 480, 15); }, 16'350},  // 30 + 480 x 2 + 307200 x 0.05
        CostCase{"OnePixelBox", 9, [] { FillBox(5, 7, 5, 7, 3); }, 32.05},          // 30 + 2 + 0.05
        CostCase{"OnePixelBoxInTheLastCorner", 9, [] { FillBox(639, 349, 639, 349, 3); }, 32.05},
        CostCase{"OnePixelBoxJustBelowTheScreen", 9, [] { FillBox(639, 350, 639, 350, 3); }, 30},
        CostCase{"OnePixelBoxJustRightOfTheScreen", 12, [] { FillBox(640, 479, 640, 479, 3); }, 30},
        CostCase{"DrawBoxFourEdges", 12, [] { DrawBox(10, 10, 19, 14, 8); }, 55.5},  // 30 + 2 x (2 + 0.5) + 2 x (10 + 0.25)
        CostCase{"VerticalLine", 12, [] { DrawStyledLine(10, 20, 10, 35, 15, 0x0000); }, 54},  // 30 + 16 x 1.5
        CostCase{"LinePartlyOffScreen", 12, [] { DrawStyledLine(-5, 0, 4, 0, 15, -1); }, 37.5},  // 30 + 5 x 1.5
        CostCase{"CircleOfRadiusTen", 12, [] { DrawCircle(320, 96, 10, 2); }, 1'900},  // 300 + 64 x 25
        CostCase{"CircleOfRadiusZero", 12, [] { DrawCircle(320, 96, 0, 2); }, 500},    // 300 + 8 x 25
        CostCase{"ReadPixel", 9, [] { ReadPixel(1, 1); }, 38},                         // 30 + 8
        CostCase{"EmptyLoopIteration", 0, [] { EmptyLoopIteration(); }, 23},
        CostCase{"FileOpen", 12, [] { ChargeFileOpen(); }, 20'000},
        CostCase{"FileRecordRead", 12, [] { ChargeFileRecordRead(); }, 400}),
    testing::CaseName());

TEST(OperationCostTest, AFailedOperationChargesNothing) {
  testing::HeadlessMachine machine;
  SetScreenMode(12);
  const EmulatedDuration before = machine.machine().clock.Elapsed();
  EXPECT_THROW(FillBox(0, 0, 1, 1, 16), ProgramError);
  EXPECT_THROW(FillBox(3, 3, 3, 3, -1), ProgramError);
  EXPECT_THROW(SetScreenMode(5), ProgramError);
  EXPECT_EQ(machine.machine().clock.Elapsed(), before);
}

// ---- The calibration: each program's pass at the reference pace ----

// The operations of one pass, called as the program calls them.
void Velmo1Step() {
  PollKey();
  PollKey();
  LocateCursor(13, 2, 0);
  for (int i = 0; i < 1000; ++i) EmptyLoopIteration();
  PrintText(std::string(78, 'x'), false);
}

// The whole banner on the screen: 81 columns of 16 rows, one pixel each.
void Velmo2Frame() {
  SelectPages(1, 0);
  ClearScreen();
  for (Int16 r = 1; r <= 16; ++r) {
    for (Int16 x = 300; x <= 380; ++x) FillBox(x, 150 + r, x, 150 + r, 15);
  }
  SelectPages(0, 0);
  CopyPage(1, 0);
  PollKey();
}

// Early in the cycle: the counters 96 and 67 take four characters each.
void Velmo3DownwardPass() {
  LocateCursor(6, 9);
  PrintText(TimeOfDay());
  LocateCursor(7, 9);
  PrintNumber(96);
  LocateCursor(8, 9);
  PrintNumber(67);
  DrawCircle(67, 260, 10, 2);
  DrawCircle(320, 96, 10, 2);
  PollKey();
}

void Velmo3UpwardPass() {
  FillBox(442, 245, 450, 275, 0);
  DrawCircle(320, 300, 10, 2);
  PollKey();
}

struct PassCase {
  const char* name;
  Int16 mode;
  std::function<void()> pass;
  double microseconds;
};

void PrintTo(const PassCase& testCase, std::ostream* out) { *out << testCase.name; }

class Calibration : public ::testing::TestWithParam<PassCase> {};

TEST_P(Calibration, OnePassTakesWhatItTookOnTheReferencePc) {
  testing::HeadlessMachine machine;
  SetScreenMode(GetParam().mode);
  const EmulatedDuration before = machine.machine().clock.Elapsed();
  GetParam().pass();
  EXPECT_EQ(machine.machine().clock.Elapsed() - before, Us(GetParam().microseconds));
}

// velmo1: 2 reads (120), LocateCursor (40), 1000 empty iterations (23,000), 78 characters in
// text mode (80 + 78 x 19 = 1,562): about 40 steps a second.
// velmo2: two page selections (300), a clear (11,300), 1296 one-pixel boxes (1296 x 32.05 =
// 41,536.8), a page copy (44,900), a read (60): about 10 frames a second.
// velmo3 downward: three LocateCursor (120), TimeOfDay (150), 8 + 4 + 4 characters in 640x480
// with two numbers (3 x 80 + 2 x 300 + 16 x 58 = 1,768), two circles (3,800), a read (60).
// velmo3 upward: a 9x31 box (105.95), one circle (1,900), a read (60).
INSTANTIATE_TEST_SUITE_P(Cases, Calibration,
                         ::testing::Values(PassCase{"Velmo1Step", 0, Velmo1Step, 24'722},
                                           PassCase{"Velmo2Frame", 9, Velmo2Frame, 98'096.8},
                                           PassCase{"Velmo3DownwardPass", 12, Velmo3DownwardPass, 5'898},
                                           PassCase{"Velmo3UpwardPass", 12, Velmo3UpwardPass, 2'065.95}),
                         testing::CaseName());

}  // namespace
}  // namespace velmo
