// Drawing on the display model: pattern bits and walk direction, clipping, corner orders,
// circles, pages, and the arguments that end the program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "errors.h"
#include "graphics.h"
#include "screen.h"
#include "reference_values.h"
#include "test_support.h"

namespace velmo {
namespace {

using Point = std::pair<int, int>;

// Every pixel of the active page that is not colour 0.
std::set<Point> LitPixels(const Display& display) {
  // A set compares whole, so a missing pixel fails a test as surely as a stray one. Paint in
  // colour 0 does not show here, so callers draw in another colour on a page that starts blank.
  std::set<Point> lit;
  for (int y = 0; y < display.Mode().height; ++y) {
    for (int x = 0; x < display.Mode().width; ++x) {
      if (display.PixelAt(x, y) != 0) lit.insert({x, y});
    }
  }
  return lit;
}

// The coordinates and the pattern are ints so that a case can write 0x8000 plainly. The cast to
// Int16 at the call keeps the same 16 bits, although the value turns negative. An empty expected
// set means that nothing is painted.
struct LineCase {
  const char* name;
  int x1, y1, x2, y2;
  int pattern;
  std::set<Point> expected;
};

void PrintTo(const LineCase& testCase, std::ostream* out) { *out << testCase.name; }

class StyledLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(StyledLine, PaintsExactlyThePatternedPixels) {
  testing::HeadlessMachine machine;
  testing::EnterGraphicsMode(12);
  const LineCase& line = GetParam();
  DrawStyledLine(static_cast<Int16>(line.x1), static_cast<Int16>(line.y1), static_cast<Int16>(line.x2),
                 static_cast<Int16>(line.y2), 9, static_cast<Int16>(line.pattern));
  EXPECT_EQ(LitPixels(machine.display()), line.expected);
}

// Bit 15 belongs to the first pixel walked and bit 0 to the sixteenth, then the word repeats.
// Steps are counted from the unclipped end: from x = -3, 0x8000 paints steps 0 and 16, and only 13
// is on the screen. From y = 29998 upwards, y = 479 is step 29519 = 1844 x 16 + 15, so bit 0
// paints it. A horizontal line starts at its smaller x whichever end comes first: from -20, bit 0
// paints -5, 11 and 27. A vertical one starts at the first end given.
INSTANTIATE_TEST_SUITE_P(
    Cases, StyledLine,
    ::testing::Values(
        LineCase{"TopAndBottomOfARun", 10, 20, 10, 35, 0x8001, {{10, 20}, {10, 35}}},
        LineCase{"VerticalWalkedFromFirstEnd", 10, 35, 10, 20, 0x8000, {{10, 35}}},
        LineCase{"HorizontalWalkedFromSmallerX", 20, 5, 5, 5, 0x8000, {{5, 5}}},
        LineCase{"PatternRepeatsEvery16", 0, 0, 31, 0, 0x8000, {{0, 0}, {16, 0}}},
        LineCase{"BitZeroIsSixteenthPixel", 0, 0, 15, 0, 0x0001, {{15, 0}}},
        LineCase{"ClippedLineKeepsItsPhase", -3, 0, 20, 0, 0x8000, {{13, 0}}},
        LineCase{"WordZeroPaintsNothing", 10, 20, 10, 35, 0, {}},
        LineCase{"ClippedAtBothEndsKeepsItsPhase", 5, -32000, 5, 3, 0x8000, {{5, 0}}},
        LineCase{"UpwardClippedAtTheBottom", 5, 29998, 5, 478, 0x0001, {{5, 479}}},
        LineCase{"HorizontalFromTheRightClipped", 30, 2, -20, 2, 0x0001, {{11, 2}, {27, 2}}},
        LineCase{"WhollyOffTheScreen", -50, -5, -10, -5, -1, {}},
        LineCase{"SinglePoint", 7, 7, 7, 7, -1, {{7, 7}}},
        LineCase{"Diagonal", 0, 0, 3, 3, -1, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}}),
    testing::CaseName());

TEST(StyledLineTest, ClearBitLeavesThePixelAlone) {
  testing::HeadlessMachine machine;
  testing::EnterGraphicsMode(12);
  FillBox(0, 0, 15, 0, 3);
  DrawStyledLine(0, 0, 15, 0, 14, static_cast<Int16>(0xAAAA));
  // 0xAAAA begins with a set bit and alternates, so even columns take colour 14 and odd ones keep
  // the 3 beneath.
  for (int x = 0; x < 16; ++x) EXPECT_EQ(ReadPixel(static_cast<Int16>(x), 0), x % 2 == 0 ? 14 : 3) << x;
}

struct BoxCase {
  const char* name;
  bool filled;
  // Any two opposite corners, in either order.
  int x1, y1, x2, y2;
  std::function<bool(int x, int y)> inside;  // the rule every pixel of the screen obeys
};

void PrintTo(const BoxCase& testCase, std::ostream* out) { *out << testCase.name; }

class Boxes : public ::testing::TestWithParam<BoxCase> {};

// The whole screen is compared, so paint that lands far from the box fails too. The assertion
// stops at the first wrong pixel instead of reporting up to 307,200 of them.
TEST_P(Boxes, EveryPixelFollowsTheRule) {
  testing::HeadlessMachine machine;
  testing::EnterGraphicsMode(12);
  const BoxCase& box = GetParam();
  const auto x1 = static_cast<Int16>(box.x1), y1 = static_cast<Int16>(box.y1);
  const auto x2 = static_cast<Int16>(box.x2), y2 = static_cast<Int16>(box.y2);
  box.filled ? FillBox(x1, y1, x2, y2, 4) : DrawBox(x1, y1, x2, y2, 4);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(machine.display().PixelAt(x, y), box.inside(x, y) ? 4 : 0) << "(" << x << ", " << y << ")";
    }
  }
}

// Both ends count as inside. The limits must come in rising order, or no value fits.
bool Between(int value, int low, int high) { return value >= low && value <= high; }

// A corner past an edge must neither cancel the box nor be pulled onto the screen. The outline
// from (635, 475) to (645, 485) shows only its left and top sides: its right and bottom sides lie
// outside, and moving them to 639 and 479 would paint two lines that the rule forbids.
INSTANTIATE_TEST_SUITE_P(
    Cases, Boxes,
    ::testing::Values(
        BoxCase{"FillCornersSwapped", true, 30, 20, 10, 5,
                [](int x, int y) { return Between(x, 10, 30) && Between(y, 5, 20); }},
        BoxCase{"FillEqualCornersIsOnePixel", true, 8, 9, 8, 9, [](int x, int y) { return x == 8 && y == 9; }},
        BoxCase{"FillOffTheLeftEdgePaintsNothing", true, -5, 3, -5, 3, [](int, int) { return false; }},
        BoxCase{"FillOnePixelInTheLastCorner", true, 639, 479, 639, 479, [](int x, int y) { return x == 639 && y == 479; }},
        BoxCase{"FillOnePixelJustBelowTheScreen", true, 639, 480, 639, 480, [](int, int) { return false; }},
        BoxCase{"FillOnePixelJustRightOfTheScreen", true, 640, 0, 640, 0, [](int, int) { return false; }},
        BoxCase{"FillOnePixelAboveTheScreen", true, 0, -1, 0, -1, [](int, int) { return false; }},
        BoxCase{"FillFromMinusOneCoversTheScreen", true, -1, -1, 639, 479, [](int, int) { return true; }},
        BoxCase{"FillBeyondTheLastPixelCoversTheScreen", true, 0, 0, 640, 480, [](int, int) { return true; }},
        BoxCase{"OutlineOnly", false, 12, 4, 2, 10,
                [](int x, int y) {
                  // Being on one of the four side lines is not enough: without the two range
                  // checks, column 2 would count as outline over the full height of the screen.
                  return Between(x, 2, 12) && Between(y, 4, 10) && (x == 2 || x == 12 || y == 4 || y == 10);
                }},
        BoxCase{"OutlineOnOneRowIsALine", false, 9, 6, 3, 6, [](int x, int y) { return y == 6 && Between(x, 3, 9); }},
        BoxCase{"OutlineOnOneColumnIsALine", false, 5, 1, 5, 4,
                [](int x, int y) { return x == 5 && Between(y, 1, 4); }},
        BoxCase{"OutlineClippedAtTheCorner", false, 635, 475, 645, 485,
                [](int x, int y) { return (x == 635 && y >= 475) || (y == 475 && x >= 635); }}),
    testing::CaseName());

// Every width from one pixel to past the widest word store, at every offset within 8 pixels:
// exactly the rectangle, whatever path the store takes.
TEST(BoxesTest, EveryWidthFillsExactlyItsColumns) {
  testing::HeadlessMachine machine;
  testing::EnterGraphicsMode(12);
  // From 600, a multiple of 8, the widest box ends at 639, the last column. From 607 a box wider
  // than 33 runs past it, so the loop covers clipping at the right edge as well.
  for (int width = 1; width <= 40; ++width) {
    for (int left = 600; left < 608; ++left) {
      // The box before would otherwise remain and hide a column that the next one fails to paint.
      FillBox(0, 0, 639, 2, 0);
      FillBox(static_cast<Int16>(left), 1, static_cast<Int16>(left + width - 1), 1, 6);
      for (int y = 0; y <= 2; ++y) {
        // The ten columns left of 600 and the rows above and below catch a store that writes too
        // much.
        for (int x = 590; x < 640; ++x) {
          const bool inside = y == 1 && Between(x, left, left + width - 1);
          ASSERT_EQ(machine.display().PixelAt(x, y), inside ? 6 : 0) << width << " wide from " << left << ": " << x;
        }
      }
    }
  }
}

// A host redraws only the rows whose version moved: a one-pixel box must move its row's, and
// only when the pixel is on the screen.
TEST(BoxVersionTest, AOnePixelBoxMarksItsRowChangedAndNoOther) {
  testing::HeadlessMachine machine;
  testing::EnterGraphicsMode(12);
  const DisplayPage& page = machine.display().Page(0);
  // The versions are copied, while page is a reference that goes on showing the live values; a
  // reference here would compare the rows with themselves.
  const std::vector<std::uint64_t> rowsBefore = page.rowVersions;
  const std::uint64_t before = page.version;
  FillBox(5, 7, 5, 7, 3);
  EXPECT_GT(page.version, before);
  for (std::size_t row = 0; row < rowsBefore.size(); ++row) {
    // The changed row takes the page's new version itself, not merely a higher number than before.
    EXPECT_EQ(page.rowVersions[row], row == 7 ? page.version : rowsBefore[row]) << row;
  }
  const std::uint64_t drawn = page.version;
  // One pixel left of row 7, then one below row 479: neither touches the screen, so no redraw may
  // be asked for.
  FillBox(-1, 7, -1, 7, 3);
  FillBox(5, 480, 5, 480, 3);
  EXPECT_EQ(page.version, drawn);
}

TEST(CircleTest, PassesThroughItsFourExtremesAndIsEightfoldSymmetric) {
  testing::HeadlessMachine machine;
  testing::EnterGraphicsMode(12);
  DrawCircle(100, 120, 10, 5);
  const std::set<Point> lit = LitPixels(machine.display());
  for (const Point& extreme : {Point{110, 120}, Point{90, 120}, Point{100, 130}, Point{100, 110}}) {
    EXPECT_TRUE(lit.count(extreme)) << extreme.first << "," << extreme.second;
  }
  // Four mirrorings are enough, because each lit pixel is checked: applied one after another they
  // give all eight positions. From (10, 0), for example, they lead to (-10, 0), (0, 10) and (0,
  // -10).
  for (const auto& [x, y] : lit) {
    const int dx = x - 100, dy = y - 120;
    for (const Point& mirrored : {Point{-dx, dy}, Point{dx, -dy}, Point{dy, dx}, Point{-dy, -dx}}) {
      EXPECT_TRUE(lit.count({100 + mirrored.first, 120 + mirrored.second})) << dx << "," << dy;
    }
    EXPECT_NEAR(std::hypot(dx, dy), 10.0, 0.75);  // the outline only: the inside stays untouched
  }
}

// 640x350 shows on a 4:3 monitor with pixels 480/350 times as tall as wide: a circle is
// squeezed to look round, its vertical radius 10 x 350 x 4 / (640 x 3) = 7.29, drawn as 7.
TEST(CircleTest, In640x350ItIsSqueezedToLookRound) {
  testing::HeadlessMachine machine;
  testing::EnterGraphicsMode(9);
  DrawCircle(100, 120, 10, 5);
  const std::set<Point> lit = LitPixels(machine.display());
  // The horizontal radius stays 10, while the vertical one reaches 7 rows up and down from 120.
  for (const Point& extreme : {Point{110, 120}, Point{90, 120}, Point{100, 127}, Point{100, 113}}) {
    EXPECT_TRUE(lit.count(extreme)) << extreme.first << "," << extreme.second;
  }
  for (const auto& [x, y] : lit) EXPECT_TRUE(Between(y, 113, 127) && Between(x, 90, 110)) << x << "," << y;
}

// A half goes to the even neighbour, so 2.5 falls to 2 while 3.5 rises to 4. Rounding halves up
// would give centre (3, 4) and radius 1 instead.
TEST(CircleTest, RadiusZeroPaintsTheCentreAndHalvesRoundToEven) {
  testing::HeadlessMachine machine;
  testing::EnterGraphicsMode(12);
  DrawCircle(2.5F, 3.5F, 0.5F, 7);  // centre (2, 4), radius 0
  EXPECT_EQ(LitPixels(machine.display()), (std::set<Point>{{2, 4}}));
}

// The farthest pixel, the corner (0, 0), is 400 from the centre, so an outline 30000 away crosses
// no part of the screen. Clipping must drop its points, not wrap them back into view.
TEST(CircleTest, CircleLargerThanTheScreenIsClipped) {
  testing::HeadlessMachine machine;
  testing::EnterGraphicsMode(12);
  DrawCircle(320, 240, 30000, 7);
  EXPECT_TRUE(LitPixels(machine.display()).empty());
}

// Colours run from 0 to 15, so -1 cannot be mistaken for one. The points tried lie just past the
// last pixel, (639, 349), and just before the first column.
TEST(PixelTest, ReadPixelOffTheScreenIsMinusOne) {
  testing::HeadlessMachine machine;
  testing::EnterGraphicsMode(9);
  FillBox(639, 349, 639, 349, 12);
  EXPECT_EQ(ReadPixel(639, 349), 12);
  EXPECT_EQ(ReadPixel(640, 0), -1);
  EXPECT_EQ(ReadPixel(0, 350), -1);
  EXPECT_EQ(ReadPixel(-1, 0), -1);
}

TEST(PageTest, DrawingGoesToTheActivePageWhileTheVisibleOneStays) {
  testing::HeadlessMachine machine;
  testing::EnterGraphicsMode(9);
  Display& display = machine.display();
  // The first argument is the page drawn on, the second the page shown.
  SelectPages(1, 0);
  FillBox(0, 0, 9, 9, 15);
  EXPECT_EQ(display.Visible().pixels.data()[0], 0);
  CopyPage(1, 1);  // equal pages: nothing
  EXPECT_EQ(display.Visible().pixels.data()[0], 0);
  CopyPage(1, 0);
  // Pixel (9, 9) is the last corner of the box, so the copy has brought over all its rows.
  EXPECT_EQ(display.Visible().pixels.data()[9 * 640 + 9], 15);
  // ReadPixel reads the active page, so page 0 has to be made active before its copy can be
  // checked.
  SelectPages(0, 0);
  EXPECT_EQ(ReadPixel(9, 9), 15);
  EXPECT_EQ(ReadPixel(10, 10), 0);
}

TEST(PageTest, SelectingPagesClearsNothing) {
  testing::HeadlessMachine machine;
  testing::EnterGraphicsMode(9);
  FillBox(0, 0, 0, 0, 2);
  SelectPages(1, 1);
  SelectPages(0, 0);
  // Asking for the mode already set keeps the pixels; the change to mode 12 below starts with a
  // blank page.
  SetScreenMode(9, 0, 0);
  EXPECT_EQ(ReadPixel(0, 0), 2);
  SetScreenMode(12);
  EXPECT_EQ(ReadPixel(0, 0), 0);
}

struct ErrorCase {
  const char* name;
  int mode;  // set before the call
  // The call must throw, with arguments that are wrong only in the mode set before it.
  std::function<void()> call;
  const char* message;
};

void PrintTo(const ErrorCase& testCase, std::ostream* out) { *out << testCase.name; }

class EndingArguments : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(EndingArguments, EndTheProgramWithTheirMessage) {
  testing::HeadlessMachine machine;
  // The mode is set outside the try block, so that an error from this step is not taken for the
  // one under test.
  SetScreenMode(static_cast<Int16>(GetParam().mode));
  try {
    GetParam().call();
    FAIL() << "no error";
  } catch (const ProgramError& error) {
    EXPECT_STREQ(error.what(), GetParam().message);
  }
}

constexpr const char* kIllegal = testing::documented::kIllegalFunctionCall;

// Many cases sit one step past a limit: row 26 of 25 in the text mode, row 31 of 30 in mode 12,
// column 81 of 80, page 2 where mode 9 has pages 0 and 1. The two bad radii end differently: -1 is
// an illegal call, whereas 32768 does not fit a 16-bit integer and is an overflow.
INSTANTIATE_TEST_SUITE_P(
    Cases, EndingArguments,
    ::testing::Values(
        ErrorCase{"LineInTextMode", 0, [] { DrawStyledLine(0, 0, 1, 1, 1, -1); }, kIllegal},
        ErrorCase{"BoxInTextMode", 0, [] { DrawBox(0, 0, 1, 1, 1); }, kIllegal},
        ErrorCase{"FillInTextMode", 0, [] { FillBox(0, 0, 1, 1, 1); }, kIllegal},
        ErrorCase{"CircleInTextMode", 0, [] { DrawCircle(5, 5, 1, 1); }, kIllegal},
        ErrorCase{"ReadPixelInTextMode", 0, [] { ReadPixel(0, 0); }, kIllegal},
        ErrorCase{"PageAboveOneInMode9", 9, [] { SelectPages(2, 0); }, kIllegal},
        ErrorCase{"CopyToPageTwoInMode9", 9, [] { CopyPage(0, 2); }, kIllegal},
        ErrorCase{"SecondPageInMode12", 12, [] { SelectPages(0, 1); }, kIllegal},
        ErrorCase{"NegativeRadius", 12, [] { DrawCircle(5, 5, -1, 1); }, kIllegal},
        ErrorCase{"RadiusAbove32767", 12, [] { DrawCircle(5, 5, 32768, 1); }, testing::documented::kOverflow},
        ErrorCase{"ColourAbove15", 12, [] { FillBox(0, 0, 1, 1, 16); }, kIllegal},
        ErrorCase{"MissingMode", 0, [] { SetScreenMode(3); }, kIllegal},
        ErrorCase{"TextPageEight", 0, [] { SetScreenMode(0, 8, 0); }, kIllegal},
        ErrorCase{"RowBelowTheLast", 0, [] { LocateCursor(26, 1); }, kIllegal},
        ErrorCase{"RowBelowTheLastInMode12", 12, [] { LocateCursor(31, 1); }, kIllegal},
        ErrorCase{"ColumnZero", 0, [] { LocateCursor(1, 0); }, kIllegal},
        ErrorCase{"Column81", 0, [] { LocateCursor(1, 81); }, kIllegal},
        ErrorCase{"CursorFlagTwo", 0, [] { LocateCursor(1, 1, 2); }, kIllegal},
        ErrorCase{"Foreground32", 0, [] { SetTextColors(32, 0); }, kIllegal},
        ErrorCase{"Background8", 0, [] { SetTextColors(7, 8); }, kIllegal}),
    testing::CaseName());

}  // namespace
}  // namespace velmo
