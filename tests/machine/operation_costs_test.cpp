// What the screen operations charge to the machine clock, as figures of the reference PC written
// out here, not taken from the cost table: one operation at a time, every entry of the table
// reached (the programs' passes are timed on their own routines in tests/programs).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "delay_loop.h"
#include "errors.h"
#include "graphics.h"
#include "machine/file_charges.h"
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
        CostCase{"CopyPageInTextMode", 0, [] { CopyPage(1, 0); }, 3'300},          // 100 + 2000 x 1.6
        CostCase{"Clear640x480", 12, [] { ClearScreen(); }, 15'460},               // 100 + 307200 x 0.05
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
        CostCase{"LinePastTheRightEdge", 12, [] { DrawStyledLine(635, 7, 650, 7, 15, -1); }, 37.5},   // 30 + 5 x 1.5
        CostCase{"LineUpPastTheTopEdge", 9, [] { DrawStyledLine(3, 4, 3, -20, 15, -1); }, 37.5},      // 30 + 5 x 1.5
        CostCase{"LineDownPastTheBottomEdge", 9, [] { DrawStyledLine(3, 345, 3, 400, 15, -1); }, 37.5},
        CostCase{"LineLeftPastTheLeftEdge", 12, [] { DrawStyledLine(4, 9, -30, 9, 15, 1); }, 37.5},
        CostCase{"SlantedLinePartlyOffScreen", 12, [] { DrawStyledLine(-5, 0, 4, 9, 15, -1); }, 37.5},
        CostCase{"SlantedLineOffScreen", 12, [] { DrawStyledLine(-50, -9, -10, -1, 15, -1); }, 30},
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

}  // namespace
}  // namespace velmo
