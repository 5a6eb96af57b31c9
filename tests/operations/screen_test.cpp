// Modes, text output, number and clock formatting, and the keyboard buffer.
#include <gtest/gtest.h>

#include <ostream>

#include "display/fonts.h"
#include "machine/key_queue.h"
#include "screen.h"
#include "snapshot/snapshot.h"
#include "test_support.h"

namespace velmo {
namespace {

// Takes a fresh snapshot at each call, so it shows the page visible at that moment, not the active
// one. Rows count from 1 like the cursor's; row 0 or a row past the last makes at() throw instead
// of reading outside the list.
std::string Row(const Display& display, int row) {
  return testing::ReadTextSnapshotRows(TextSnapshot(display)).characters.at(static_cast<std::size_t>(row - 1));
}
// Each cell is two hex digits, background before foreground, so the cell of column c starts at
// index 2 * (c - 1).
std::string AttributeRow(const Display& display, int row) {
  return testing::ReadTextSnapshotRows(TextSnapshot(display)).attributes.at(static_cast<std::size_t>(row - 1));
}

struct NumberCase {
  const char* name;
  Single value;
  const char* text;
};

// GoogleTest finds this by its parameter type and prints the case's name in failures instead of
// the struct's bytes.
void PrintTo(const NumberCase& testCase, std::ostream* out) { *out << testCase.name; }

class NumberFormat : public ::testing::TestWithParam<NumberCase> {};

// The comparison is exact, so the sign place in front and the space behind count too.
TEST_P(NumberFormat, MatchesThePrintedForm) { EXPECT_EQ(FormatNumber(GetParam().value), GetParam().text); }

// A minus takes the place of the leading space, and negative zero prints without one. Seven digits
// are the most printed: 9999999 stays whole, while 12345678 becomes 1.234568E+07, its last digit
// rounded up.
INSTANTIATE_TEST_SUITE_P(Cases, NumberFormat,
                         ::testing::Values(NumberCase{"Whole", 95, " 95 "}, NumberCase{"Zero", 0, " 0 "},
                                           NumberCase{"NegativeZero", -0.0F, " 0 "},
                                           NumberCase{"Negative", -3, "-3 "},
                                           NumberCase{"SevenDigits", 9999999, " 9999999 "},
                                           NumberCase{"EightDigits", 12345678, " 1.234568E+07 "},
                                           NumberCase{"Fraction", 0.5F, " .5 "},
                                           NumberCase{"NegativeFraction", -2.25F, "-2.25 "}),
                         testing::CaseName());

struct ClockCase {
  const char* name;
  long hundredths;
  const char* text;
};

void PrintTo(const ClockCase& testCase, std::ostream* out) { *out << testCase.name; }

class ClockFormat : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockFormat, RoundsTheSecondsFromTheHundredths) {
  EXPECT_EQ(FormatTimeOfDay(GetParam().hundredths), GetParam().text);
}

// Hundredths since midnight, without range checks: At(7, 5, 9, 50) is ((7 * 60 + 5) * 60 + 9) *
// 100 + 50 = 2550950.
constexpr long At(long h, long m, long s, long hh) { return ((h * 60 + m) * 60 + s) * 100 + hh; }

// From 50 hundredths on, the second goes up, and the carry runs through minutes and hours:
// 12:59:59.99 gives 13:00:00. Half a second before midnight wraps to 00:00:00 rather than giving
// 24:00:00.
INSTANTIATE_TEST_SUITE_P(Cases, ClockFormat,
                         ::testing::Values(ClockCase{"Midnight", At(0, 0, 0, 0), "00:00:00"},
                                           ClockCase{"FortyNineDown", At(7, 5, 9, 49), "07:05:09"},
                                           ClockCase{"FiftyUp", At(7, 5, 9, 50), "07:05:10"},
                                           ClockCase{"CarryIntoHours", At(12, 59, 59, 99), "13:00:00"},
                                           ClockCase{"PastTheEndOfTheDay", At(23, 59, 59, 50), "00:00:00"},
                                           ClockCase{"LastSecond", At(23, 59, 59, 49), "23:59:59"}),
                         testing::CaseName());

TEST(TimeOfDayTest, ReadsTheFixedClock) {
  Settings settings;
  // 75 hundredths are past the half, so second 15 must read as 16.
  settings.fixedClockHundredths = At(9, 30, 15, 75);
  testing::HeadlessMachine machine({}, settings);
  EXPECT_EQ(TimeOfDay(), "09:30:16");
}

TEST(TextModeTest, StartsInTheStartupModeAndClearsInTheCurrentColours) {
  testing::HeadlessMachine machine;
  const Display& display = machine.display();
  EXPECT_EQ(display.Mode().number, 0);
  // Checked before the first operation, while the machine is still fresh.
  EXPECT_FALSE(display.Used());
  SetTextColors(7, 1);
  ClearScreen();
  for (int row = 1; row <= 25; ++row) {
    // All 80 cells must hold background 1 and foreground 7, which makes 160 hex digits a row.
    EXPECT_EQ(AttributeRow(display, row), [] {
      std::string cells;
      for (int i = 0; i < 80; ++i) cells += "17";
      return cells;
    }());
  }
  EXPECT_EQ(display.cursor.row, 1);
  EXPECT_EQ(display.cursor.column, 1);
}

TEST(TextModeTest, PrintAdvancesTheCursorAndBreaksLines) {
  testing::HeadlessMachine machine;
  const Display& display = machine.display();
  // Columns 78 to 80 leave room for three characters, so the fourth must wrap.
  LocateCursor(3, 78);
  PrintText("abcd", false);  // after column 80 the text goes on in the next row
  EXPECT_EQ(Row(display, 3).substr(77), "abc");
  EXPECT_EQ(Row(display, 4).substr(0, 1), "d");
  EXPECT_EQ(display.cursor.row, 4);
  EXPECT_EQ(display.cursor.column, 2);
  // The number starts at column 2 with its sign space, and the line break after it moves the
  // cursor to row 5.
  PrintNumber(95);
  EXPECT_EQ(Row(display, 4).substr(0, 6), "d 95  ");
  EXPECT_EQ(display.cursor.row, 5);
  EXPECT_EQ(display.cursor.column, 1);
}

// Without a second argument PrintText ends with a line break. On row 25 there is no row below, so
// the text moves up to row 24 and row 25 is left blank.
TEST(TextModeTest, LineBreakOnTheLastRowScrollsUp) {
  testing::HeadlessMachine machine;
  LocateCursor(25, 1);
  PrintText("bottom");
  EXPECT_EQ(Row(machine.display(), 24).substr(0, 6), "bottom");
  EXPECT_EQ(Row(machine.display(), 25), std::string(80, ' '));
}

TEST(TextModeTest, BlinkingForegroundSetsTheAttributesTopBit) {
  testing::HeadlessMachine machine;
  // 17 is colour 1 plus 16 for blinking. The 16 becomes the top bit of the attribute, 8 in the
  // background digit: 2 + 8 gives A, and the foreground digit stays 1.
  SetTextColors(17, 2);
  PrintText("x");
  EXPECT_EQ(AttributeRow(machine.display(), 1).substr(0, 2), "A1");
}

TEST(ModeTest, SameModeOtherPagesOnlySwitchesPages) {
  testing::HeadlessMachine machine;
  PrintText("kept");
  // Page 1 becomes active while page 0 stays visible, so the snapshot still finds the text.
  SetScreenMode(0, 1, 0);
  EXPECT_EQ(machine.display().ActivePage(), 1);
  EXPECT_EQ(Row(machine.display(), 1).substr(0, 4), "kept");
  // Now page 1 is visible, and nothing was ever printed on it.
  SetScreenMode(0, 1, 1);
  EXPECT_EQ(Row(machine.display(), 1).substr(0, 4), "    ");
}

TEST(ModeTest, NewModeSetsItsColoursAndCursor) {
  testing::HeadlessMachine machine;
  // Colours and cursor are moved off their defaults first, or values left over from the old mode
  // could pass for newly set ones.
  SetTextColors(3, 4);
  LocateCursor(5, 5);
  SetScreenMode(9);
  const Display& display = machine.display();
  EXPECT_EQ(display.foreground, 15);
  EXPECT_EQ(display.background, 0);
  EXPECT_EQ(display.cursor.row, 1);
  EXPECT_EQ(display.Mode().width, 640);
  EXPECT_EQ(display.Mode().height, 350);
  EXPECT_EQ(display.Mode().textRows, 25);
  SetScreenMode(12);
  EXPECT_EQ(display.Mode().height, 480);
  EXPECT_EQ(display.Mode().textRows, 30);
}

// In a graphics mode a character fills its whole cell: glyph pixels in the foreground colour,
// the rest colour 0, whatever was below.
TEST(GraphicsTextTest, CharacterFillsItsCellAndIsRecordedForSnapshots) {
  testing::HeadlessMachine machine;
  SetScreenMode(9);
  Display& display = machine.display();
  // The corners are inclusive. Colour 4 is neither the glyph's 15 nor the cell's 0, so a pixel the
  // character failed to overwrite shows up.
  display.FillRect(0, 0, 639, 349, 4);
  // With 8x14 cells, row 2, column 3 starts at x = (3 - 1) * 8 = 16 and y = (2 - 1) * 14 = 14.
  LocateCursor(2, 3);
  PrintText("A", false);
  const auto glyph = GlyphRows(CellFont::k8x14, 'A');
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Bit 7 of a glyph row is its leftmost pixel.
      const bool set = (glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
      EXPECT_EQ(display.PixelAt(16 + x, 14 + y), set ? 15 : 0) << x << "," << y;
    }
  }
  // The first pixel right of the cell keeps the fill, so drawing stops at the cell's edge.
  EXPECT_EQ(display.PixelAt(24, 14), 4);
  EXPECT_EQ(Row(display, 2).substr(0, 4), "  A ");
  // Only the third cell has an attribute, 0F; the fill drawn around it leaves no trace in the text
  // record.
  EXPECT_EQ(AttributeRow(display, 2).substr(0, 8), "00000F00");
  ClearScreen();
  EXPECT_EQ(Row(display, 2).substr(0, 4), "    ");
}

TEST(KeyQueueTest, KeepsOrderAndDropsKeysWhenFull) {
  KeyQueue queue;
  // Pushes a to t. The first 15 fit and the last five are dropped, so a full queue keeps its
  // oldest keys.
  for (int i = 0; i < 20; ++i) queue.Push(std::string(1, static_cast<char>('a' + i)));
  EXPECT_EQ(queue.Size(), KeyQueue::kCapacity);
  std::string taken;
  while (!queue.Empty()) taken += queue.Take();
  EXPECT_EQ(taken, "abcdefghijklmno");
  // Taking from an empty queue gives an empty string, not an error.
  EXPECT_EQ(queue.Take(), "");
}

TEST(PollKeyTest, NeverWaitsAndReturnsTwoCharacterKeys) {
  // Both keys arrive at read 2, but a poll takes one key, so q waits for read 3.
  testing::HeadlessMachine machine({{2, ExtendedKey(72)}, {2, "q"}});
  EXPECT_EQ(PollKey(), "");
  // The length is given because the key begins with a zero character, which would otherwise end
  // the string at once.
  EXPECT_EQ(PollKey(), std::string("\0\x48", 2));
  EXPECT_EQ(PollKey(), "q");
  EXPECT_EQ(PollKey(), "");
  // Polls that find no key count as reads too; scripted read numbers depend on this.
  EXPECT_EQ(machine.machine().KeyboardReads(), 4);
}

}  // namespace
}  // namespace velmo
