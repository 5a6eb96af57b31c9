// The rows a whole-page operation (clear, copy, scroll) marks changed: exactly those whose bytes
// it changed, so a host redraws no more; and the page it leaves is the whole operation's.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/modes.h"
#include "test_support.h"

namespace velmo {
namespace {

using Rows = std::set<int>;

// The rows whose version moved between two looks at a page.
Rows MovedRows(const std::vector<std::uint64_t>& before, const DisplayPage& page) {
  // The result holds zero-based rows. The page must still have at least as many rows as when
  // `before` was copied, so the mode may not change between the two looks.
  Rows moved;
  for (std::size_t row = 0; row < before.size(); ++row) {
    if (page.rowVersions[row] != before[row]) moved.insert(static_cast<int>(row));
  }
  return moved;
}

// Pixels lie row after row, one byte each. The width of 640 fits the graphics modes 9 and 12 used
// here.
int Pixel(const DisplayPage& page, int x, int y) { return page.pixels.data()[y * 640 + x]; }

// `row` and `column` count from 1, as PutCharacter takes them. Nothing wraps here, so the text
// must fit in the row.
void Print(Display& display, int row, int column, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cast turns a possibly negative char into a code from 0 to 255.
    display.PutCharacter(row, column + static_cast<int>(i), static_cast<std::uint8_t>(text[i]));
  }
}

// One measured operation: `prepare` sets the scene unmeasured, `operation` runs between the two
// looks, and `check` then verifies the content, so that marking the right rows with wrong bytes
// still fails.
struct RowCase {
  std::string name;
  int mode;
  std::function<void(Display&)> prepare;    // on the active page 0 (and page 1 in mode 9)
  std::function<void(Display&)> operation;  // what is measured, on page 0
  Rows changedRows;                         // pixel rows in graphics modes, cell rows in text
  // Kept apart from changedRows because printed blanks in a graphics mode change the cells and no
  // pixel row: the page version moves while the set stays empty.
  bool pageVersionMoves;
  std::function<void(const Display&)> check;  // the page the whole operation leaves
};

class RowVersionsTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowVersionsTest, OnlyTheRowsWhoseBytesChangedMove) {
  const RowCase& c = GetParam();
  Display display;
  // Mode 0 cases run in the mode a new Display starts in.
  if (c.mode != 0) display.SetMode(*FindMode(c.mode));
  c.prepare(display);
  // Makes page 0 active again whatever `prepare` selected, as clear and scroll act on the active
  // page.
  display.SelectPages(0, 0);
  const DisplayPage& page = display.Page(0);
  // A copy, while `page` is a reference that sees the operation's effect; a reference here would
  // compare the versions with themselves.
  const std::vector<std::uint64_t> before = page.rowVersions;
  const std::uint64_t versionBefore = page.version;
  c.operation(display);
  EXPECT_EQ(MovedRows(before, page), c.changedRows);
  EXPECT_EQ(page.version != versionBefore, c.pageVersionMoves);
  // A changed row must carry the page's own new version, not merely a different number.
  for (const int row : c.changedRows) EXPECT_EQ(page.rowVersions[static_cast<std::size_t>(row)], page.version) << row;
  c.check(display);
}

// For graphics modes, where a cleared cell is a space with colour 0; the text cases check their
// own attributes. ASSERT leaves only this helper, at the first wrong byte.
void ExpectBlackAndBlank(const Display& display) {
  const DisplayPage& page = display.Page(0);
  for (std::size_t i = 0; i < page.pixels.size(); ++i) ASSERT_EQ(page.pixels.data()[i], 0) << "pixel " << i;
  for (const TextCell& cell : page.cells) ASSERT_EQ(cell, (TextCell{' ', 0}));
}

// Compares pixels and cells apart, since a printed blank shows in the cells alone. Both pages
// belong to one mode, so the source's size serves for both.
void ExpectCopyOfPageOne(const Display& display) {
  const DisplayPage& to = display.Page(0);
  const DisplayPage& from = display.Page(1);
  EXPECT_EQ(std::memcmp(to.pixels.data(), from.pixels.data(), from.pixels.size()), 0);
  EXPECT_EQ(to.cells, from.cells);
}

// The first argument of SelectPages is the page that drawing goes to, the second the page that
// shows. Page 0 is active again afterwards, so a case can go on drawing there.
void DrawOnPageOne(Display& display, const std::function<void(Display&)>& draw) {
  display.SelectPages(1, 0);
  draw(display);
  display.SelectPages(0, 0);
}

INSTANTIATE_TEST_SUITE_P(
    WholePageOperations, RowVersionsTest,
    ::testing::Values(
        RowCase{"ClearMarksOnlyTheRowsThatHeldColour", 9,
                [](Display& d) {
                  // Both corners are included: y from 10 to 11 makes two rows.
                  d.FillRect(10, 10, 20, 11, 4);
                  // The last pixel of the 640x350 page, so the clear must reach the end of the
                  // last row.
                  d.PlotPixel(639, 349, 15);
                  d.FillRect(0, 200, 5, 200, 0);  // drawn, but black on black
                },
                [](Display& d) { d.ClearActivePage(); }, Rows{10, 11, 349}, true, ExpectBlackAndBlank},
        // A row cleared once and drawn on again must be read again, not taken as still black.
        RowCase{"ClearOfRowsDrawnOnSinceTheLastClear", 9,
                [](Display& d) {
                  // Rows 30 to 40 are already black again when the measured clear runs. Only row
                  // 35 has colour by then.
                  d.FillRect(0, 30, 639, 40, 6);
                  d.ClearActivePage();
                  d.PlotPixel(320, 35, 1);
                  d.FillRect(0, 36, 639, 36, 0);  // black on black: read, left alone
                },
                [](Display& d) { d.ClearActivePage(); }, Rows{35}, true, ExpectBlackAndBlank},
        RowCase{"ClearOfABlackPageChangesNothing", 12, [](Display&) {}, [](Display& d) { d.ClearActivePage(); },
                Rows{}, false, ExpectBlackAndBlank},
        // A printed blank leaves the pixels black but the cell records it.
        RowCase{"ClearOfPrintedBlanksMovesThePageButNoPixelRow", 9, [](Display& d) { Print(d, 2, 1, "  "); },
                [](Display& d) { d.ClearActivePage(); }, Rows{}, true, ExpectBlackAndBlank},
        RowCase{"CopyMarksOnlyTheRowsThatDiffer", 9,
                [](Display& d) {
                  // Both pages get the same fill, so only the rows of the later pixel and small
                  // rectangle differ.
                  d.FillRect(0, 0, 639, 349, 1);
                  DrawOnPageOne(d, [](Display& one) {
                    one.FillRect(0, 0, 639, 349, 1);
                    one.PlotPixel(3, 5, 2);
                    one.FillRect(100, 300, 101, 301, 7);
                  });
                },
                [](Display& d) { d.CopyPage(1, 0); }, Rows{5, 300, 301}, true, ExpectCopyOfPageOne},
        RowCase{"CopyOfABlackPageOntoAPictureBlackensItsRows", 9,
                [](Display& d) {
                  // Page 1 is never drawn on, so the copy brings black to the three rows coloured
                  // here.
                  d.FillRect(0, 0, 639, 1, 9);
                  d.PlotPixel(0, 349, 9);
                },
                [](Display& d) { d.CopyPage(1, 0); }, Rows{0, 1, 349}, true, ExpectCopyOfPageOne},
        RowCase{"CopyOntoACopiedPageAfterTheSourceWasCleared", 9,
                [](Display& d) {
                  // After the first copy page 0 holds rows 100 and 101. The source then loses them
                  // and gains row 200, so the second copy must blacken two rows and bring in one.
                  DrawOnPageOne(d, [](Display& one) { one.FillRect(10, 100, 20, 101, 4); });
                  d.CopyPage(1, 0);
                  DrawOnPageOne(d, [](Display& one) {
                    one.ClearActivePage();
                    one.PlotPixel(0, 200, 2);
                  });
                },
                [](Display& d) { d.CopyPage(1, 0); }, Rows{100, 101, 200}, true, ExpectCopyOfPageOne},
        RowCase{"CopyOfAnEqualPageChangesNothing", 9,
                [](Display& d) {
                  // The pages are drawn separately to equal bytes, so the copy must go by content
                  // and not by which page was drawn on.
                  d.FillRect(0, 40, 639, 60, 3);
                  DrawOnPageOne(d, [](Display& one) { one.FillRect(0, 40, 639, 60, 3); });
                },
                [](Display& d) { d.CopyPage(1, 0); }, Rows{}, false, ExpectCopyOfPageOne},
        RowCase{"CopyOfPrintedBlanksAloneMovesThePageButNoPixelRow", 9, [](Display& d) { Print(d, 25, 80, " "); },
                [](Display& d) { d.CopyPage(1, 0); }, Rows{}, true, ExpectCopyOfPageOne},
        RowCase{"TextClearMarksRowsWithCharactersOrOtherColours", 0,
                [](Display& d) {
                  // Row 3 is row 2 in the expected set, which counts from 0; row 20 is likewise
                  // row 19.
                  Print(d, 3, 5, "x");
                  d.background = 1;
                  d.PutCharacter(20, 80, ' ');  // a blank in other colours
                  // The clear fills with the current colours, so they must be back to normal;
                  // otherwise every row would change.
                  d.background = 0;
                },
                [](Display& d) { d.ClearActivePage(); }, Rows{2, 19}, true,
                [](const Display& d) {
                  // The attribute holds the background above the foreground: 0 and 7 give 0x07.
                  // With background 1 the next case expects 0x17.
                  for (const TextCell& cell : d.Page(0).cells) ASSERT_EQ(cell, (TextCell{' ', 0x07}));
                }},
        RowCase{"TextClearInNewColoursMarksEveryRow", 0, [](Display& d) { d.background = 1; },
                [](Display& d) { d.ClearActivePage(); },
                [] {
                  // The characters stay blank, but each attribute goes from 0x07 to 0x17, so all
                  // 25 rows count as changed.
                  Rows rows;
                  for (int row = 0; row < 25; ++row) rows.insert(row);
                  return rows;
                }(),
                true,
                [](const Display& d) {
                  for (const TextCell& cell : d.Page(0).cells) ASSERT_EQ(cell, (TextCell{' ', 0x17}));
                }},
        RowCase{"TextScrollMarksRowsThatDifferFromTheOneBelow", 0,
                [](Display& d) {
                  Print(d, 10, 1, "ten");
                  Print(d, 25, 1, "last");
                },
                [](Display& d) { d.ScrollActivePageUp(); },
                // Row 9 takes "ten", row 10 loses it; row 23 takes "last", row 24 loses it.
                Rows{8, 9, 23, 24}, true,
                [](const Display& d) {
                  const std::vector<TextCell>& cells = d.Page(0).cells;
                  EXPECT_EQ(cells[8 * 80].character, 't');
                  EXPECT_EQ(cells[9 * 80].character, ' ');
                  // Cells lie row after row, 80 to a row: offset 3 is the fourth letter of "last".
                  EXPECT_EQ(cells[23 * 80 + 3].character, 't');
                  EXPECT_EQ(cells[24 * 80].character, ' ');
                }},
        RowCase{"GraphicsScrollMovesPixelRowsUpByOneCell", 12,
                [](Display& d) {
                  // A text row is 16 pixel rows high in mode 12, so 100 becomes 84 and 470 becomes
                  // 454. The rows left behind turn black and count as changed too.
                  d.FillRect(0, 100, 639, 100, 5);  // moves to row 84
                  d.PlotPixel(7, 470, 9);           // moves to row 454
                },
                [](Display& d) { d.ScrollActivePageUp(); }, Rows{84, 100, 454, 470}, true,
                [](const Display& d) {
                  const DisplayPage& page = d.Page(0);
                  EXPECT_EQ(Pixel(page, 0, 84), 5);
                  EXPECT_EQ(Pixel(page, 639, 84), 5);
                  EXPECT_EQ(Pixel(page, 0, 100), 0);
                  EXPECT_EQ(Pixel(page, 7, 454), 9);
                  EXPECT_EQ(Pixel(page, 7, 470), 0);
                }}),
    testing::CaseName());

// A new mode is a new picture: every row of every page moves, even where its bytes are the
// same as before.
TEST(NewModeVersionsTest, ANewModeMarksEveryRowOfEveryPage) {
  Display display;
  display.SetMode(*FindMode(9));
  // Page 1 is blank before and after the second SetMode, so its version can only rise because of
  // the mode change.
  const std::uint64_t before = display.Page(1).version;
  display.SetMode(*FindMode(9));
  for (int pageNumber = 0; pageNumber < 2; ++pageNumber) {
    const DisplayPage& page = display.Page(pageNumber);
    EXPECT_GT(page.version, before);
    // Equality with the page version shows that each row was stamped by that same change.
    for (const std::uint64_t rowVersion : page.rowVersions) ASSERT_EQ(rowVersion, page.version);
  }
}

}  // namespace
}  // namespace velmo
