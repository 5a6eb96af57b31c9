// What DrawFontText paints: the pen's moves for spaces, glyphs and gaps, the index for every
// code, short and empty ranges, odd file lengths, pattern bits, clipping and 16-bit wrap-around.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

#include "errors.h"
#include "font.h"
#include "font_test_records.h"
#include "graphics.h"
#include "reference_values.h"
#include "test_support.h"

namespace velmo {
namespace {

using testing::TestFont;
using testing::WithRecord;
using Point = std::pair<int, int>;
using Pixels = std::set<Point>;

// The pixels of columns x1..x2, rows y1..y2.
Pixels Block(int x1, int y1, int x2, int y2) {
  Pixels pixels;
  for (int x = x1; x <= x2; ++x) {
    for (int y = y1; y <= y2; ++y) pixels.insert({x, y});
  }
  return pixels;
}

Pixels Join(std::initializer_list<Pixels> parts) {
  Pixels all;
  for (const Pixels& part : parts) all.insert(part.begin(), part.end());
  return all;
}

// Every pixel whose colour is not `background`, with its colour.
std::map<Point, int> PaintedPixels(const Display& display, int background) {
  // The whole screen is scanned, so comparing this map with the expected one catches stray pixels
  // as well as missing or wrongly coloured ones.
  std::map<Point, int> painted;
  for (int y = 0; y < display.Mode().height; ++y) {
    for (int x = 0; x < display.Mode().width; ++x) {
      if (display.PixelAt(x, y) != background) painted[{x, y}] = display.PixelAt(x, y);
    }
  }
  return painted;
}

std::map<Point, int> InColour(const Pixels& pixels, int colour) {
  std::map<Point, int> coloured;
  for (const Point& pixel : pixels) coloured[pixel] = colour;
  return coloured;
}

// Default pen position, far enough from the edges that nothing drawn from it is clipped. The
// colour must differ from background 0, or PaintedPixels would miss the drawing.
constexpr int kX = 100;
constexpr int kY = 50;
constexpr int kColour = 14;

// The tail bytes follow the 16-bit records raw, which is how a case gets a file of odd length.
struct DrawCase {
  const char* name;
  std::vector<int> records;
  std::string text;
  Pixels expected;
  int x = kX;
  int y = kY;
  std::vector<std::uint8_t> tailBytes = {};
};
void PrintTo(const DrawCase& testCase, std::ostream* out) { *out << testCase.name; }

class FontDrawing : public ::testing::TestWithParam<DrawCase> {};

TEST_P(FontDrawing, PaintsExactlyTheGlyphPixels) {
  const DrawCase& draw = GetParam();
  testing::HeadlessMachine machine;
  testing::EnterGraphicsMode(12);
  const std::string path = testing::MakeTempDirectory(std::string("font-draw-") + draw.name) + "/velmo.qbf";
  testing::WriteRecords(path, draw.records, draw.tailBytes);
  velmo3::OpenFontFile(path, 1);
  velmo3::DrawFontText(draw.text, static_cast<Int16>(draw.x), static_cast<Int16>(draw.y), kColour, 1);
  EXPECT_EQ(PaintedPixels(machine.display(), 0), InColour(draw.expected, kColour));
}

// Bit 15 is the top row, so 0x8000 is one pixel at the pen. In the five-code text the pen goes 100
// + 1 column + 3 gap = 104, then 3 x 5 for the codes up to 32, so the second mark lands at 119.
const TestFont kMarks{.spaceAdvance = 5, .glyphGap = 3, .glyphs = {{'!', {0x8000}}}};
// These codes must be taken as unsigned: as negative chars they would count as spaces. Code 128
// moves the pen 1 + 2, so the lowest bit of code 255 lands at (103, 65).
const TestFont kHighCodes{.glyphGap = 2, .highestCode = 255, .glyphs = {{128, {0x8000}}, {255, {0x0001}}}};
// A glyph's width comes from its own index entry and the next one. 'A' has no words, so its
// entries are equal and the pen moves by the gap alone, to 102.
const TestFont kGapTwo{.glyphGap = 2, .glyphs = {{'!', {0x8000}}, {'B', {0xFFFF}}, {'C', {0xFFFF}}}};
const TestFont kBars{.glyphGap = 1, .glyphs = {{'A', {0xFFFF, 0xFFFF, 0xFFFF}}}};
// Three words at two per column leave the second column short; its lower word is the next record,
// the first of 'B'. That 0x0001 paints row 16 + 15 = 31.
const TestFont kShortColumn{.columnWords = 2, .glyphs = {{'A', {0x8000, 0x0001, 0x8000}}, {'B', {0x0001, 0}}}};
const TestFont kShortAtTheEnd{.columnWords = 2, .highestCode = 'A', .glyphs = {{'A', {0x8000, 0x8000, 0x8000}}}};
// With the entry of 'B' raised by one, 'A' takes in a second record made of the lone byte 0x81.
// Read as 0x0081, its bits 7 and 0 paint rows 8 and 15.
const TestFont kOddEnd{.highestCode = 'A', .glyphs = {{'A', {0xFFFF}}}};
const TestFont kEnds{.glyphs = {{'A', {0x8001, 0, 0x8001}}, {'B', {0x4000}}}};
// From (638, 470) two of the four columns and rows 470 to 479 stay on the screen; from (-2, -10)
// the last two columns and rows 0 to 5 do.
const TestFont kWide{.glyphs = {{'A', {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}}}};
const TestFont kBackward{.glyphGap = -3, .glyphs = {{'!', {0x8000, 0x8000}}}};
// Two spaces add 65534, which is -2 in 16 bits, so the mark appears at 98.
const TestFont kFarSpace{.spaceAdvance = 32767, .glyphs = {{'!', {0x8000}}}};
const TestFont kTall{.columnWords = 2, .glyphs = {{'A', {0x8000, 0x8000}}}};
// A step of 0 words per column would never reach the glyph's end, so this case also checks that
// drawing returns.
const TestFont kNoColumnWords{.columnWords = 0, .glyphs = {{'A', {0xFFFF, 0xFFFF}}}};
const TestFont kNegativeColumnWords{.columnWords = -1, .glyphs = {{'A', {0xFFFF, 0xFFFF}}}};

// WithRecord replaces a single index entry. Raising that of 'B' to five past the start of 'C'
// makes its range run backwards, which must draw nothing yet still move by the gap. The text
// holding a NUL is given its length 5, or it would stop after the first mark.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontDrawing,
    ::testing::Values(
        DrawCase{"EmptyTextDrawsNothing", kBars.Records(), "", {}},
        DrawCase{"CodesUpTo32MoveBySpaceAdvanceOnly", kMarks.Records(), std::string("!\0 \x1f!", 5),
                 {{kX, kY}, {kX + 1 + 3 + 3 * 5, kY}}},
        DrawCase{"CodesAbove127GoThroughTheIndex", kHighCodes.Records(), "\x80\xff",
                 {{kX, kY}, {kX + 3, kY + 15}}},
        DrawCase{"EqualEntriesMoveByTheGapOnly", kGapTwo.Records(), "A!", {{kX + 2, kY}}},
        DrawCase{"DecreasingEntriesMoveByTheGapOnly",
                 WithRecord(kGapTwo.Records(), TestFont::IndexRecord('B'), kGapTwo.DataStart('C') + 5), "B!",
                 {{kX + 2, kY}}},
        DrawCase{"ThreeRecordGlyphIsThreeWideAndTheNextBeginsFourOn", kBars.Records(), "AA",
                 Join({Block(kX, kY, kX + 2, kY + 15), Block(kX + 4, kY, kX + 6, kY + 15)})},
        DrawCase{"ShortLastColumnTakesTheNextGlyphsWords", kShortColumn.Records(), "A",
                 {{kX, kY}, {kX, kY + 31}, {kX + 1, kY}, {kX + 1, kY + 31}}},
        DrawCase{"ShortLastColumnReadsZerosPastTheEnd", kShortAtTheEnd.Records(), "A",
                 {{kX, kY}, {kX, kY + 16}, {kX + 1, kY}}},
        DrawCase{"OddLengthFileEndsInARecordWithHighByteZero",
                 WithRecord(kOddEnd.Records(), TestFont::IndexRecord('B'), kOddEnd.DataStart('B') + 1), "A",
                 Join({Block(kX, kY, kX, kY + 15), {{kX + 1, kY + 8}, {kX + 1, kY + 15}}}), kX, kY, {0x81}},
        DrawCase{"Word8001PaintsTopAndBottomAndWord0Nothing", kEnds.Records(), "A",
                 {{kX, kY}, {kX, kY + 15}, {kX + 2, kY}, {kX + 2, kY + 15}}},
        DrawCase{"Bit14IsTheSecondRow", kEnds.Records(), "B", {{kX, kY + 1}}},
        DrawCase{"ClippedAtTheRightAndBottomEdges", kWide.Records(), "A", Block(638, 470, 639, 479), 638, 470},
        DrawCase{"ClippedAtTheLeftAndTopEdges", kWide.Records(), "A", Block(0, 0, 1, 5), -2, -10},
        DrawCase{"NegativeGapMovesThePenLeft", kBackward.Records(), "!!", Block(kX - 1, kY, kX + 1, kY)},
        DrawCase{"PenWrapsIn16Bits", kFarSpace.Records(), "  !", {{kX - 2, kY}}},
        DrawCase{"ColumnWordsStackRunsDownward", kTall.Records(), "A", {{kX, kY}, {kX, kY + 16}}},
        DrawCase{"ColumnWordsZeroDrawsNoColumns", kNoColumnWords.Records(), "AA", {}},
        DrawCase{"NegativeColumnWordsDrawNothing", kNegativeColumnWords.Records(), "AA", {}}),
    testing::CaseName());

TEST(FontDrawingTest, ClearBitsLeaveWhatLiesBelow) {
  testing::HeadlessMachine machine;
  testing::EnterGraphicsMode(12);
  // A background of colour 1 tells a clear bit that is skipped from one painted in colour 0.
  FillBox(0, 0, 639, 479, 1);
  const std::string path = testing::MakeTempDirectory("font-transparent") + "/velmo.qbf";
  testing::WriteRecords(path, kEnds.Records());
  velmo3::OpenFontFile(path, 1);
  velmo3::DrawFontText("A", kX, kY, 15, 1);
  EXPECT_EQ(PaintedPixels(machine.display(), 1), InColour({{kX, kY}, {kX, kY + 15}, {kX + 2, kY}, {kX + 2, kY + 15}}, 15));
}

// The '!' comes first in the text, so its pixel must already be on the screen when the start
// record 0 of 'B' ends the drawing.
TEST(FontDrawingTest, IndexEntryZeroEndsTheProgramBeforeAnyRunOfThatGlyph) {
  testing::HeadlessMachine machine;
  testing::EnterGraphicsMode(12);
  const std::string path = testing::MakeTempDirectory("font-entry-zero") + "/velmo.qbf";
  testing::WriteRecords(path, WithRecord(kGapTwo.Records(), TestFont::IndexRecord('B'), 0));
  velmo3::OpenFontFile(path, 1);
  try {
    velmo3::DrawFontText("!B", kX, kY, kColour, 1);
    FAIL() << "drew a glyph starting at record 0";
  } catch (const ProgramError& error) {
    EXPECT_STREQ(error.what(), testing::documented::kBadRecordNumber);
  }
  EXPECT_EQ(PaintedPixels(machine.display(), 0), InColour({{kX, kY}}, kColour));
}

TEST(FontDrawingTest, ReadsTheFileAgainAtEveryCall) {
  testing::HeadlessMachine machine;
  testing::EnterGraphicsMode(12);
  const std::string path = testing::MakeTempDirectory("font-uncached") + "/velmo.qbf";
  testing::WriteRecords(path, kEnds.Records());
  velmo3::OpenFontFile(path, 1);
  velmo3::DrawFontText("B", kX, kY, kColour, 1);
  // The file is rewritten while open as number 1, moving the pixel of 'B' to row 15. Remembered
  // records would paint y 71 instead of 85.
  testing::WriteRecords(path, TestFont{.glyphs = {{'B', {0x0001}}}}.Records());
  velmo3::DrawFontText("B", kX, kY + 20, kColour, 1);
  EXPECT_EQ(PaintedPixels(machine.display(), 0), InColour({{kX, kY + 1}, {kX, kY + 20 + 15}}, kColour));
}

}  // namespace
}  // namespace velmo
