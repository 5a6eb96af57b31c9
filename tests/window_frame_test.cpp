// The window's picture: what it shows of the visible page (cursor, blinking, pages) and which
// rows it reports as changed, so that a present converts only those.
#include <gtest/gtest.h>

#include <chrono>

#include "display/display.h"
#include "hosts/window/frame.h"
#include "display/modes.h"
#include "test_support.h"

namespace velmo {
namespace {

using std::chrono::milliseconds;

// The first flag is for blinking characters and the second for the cursor, so with both set a
// picture hides nothing.
constexpr BlinkPhase kAllOn{true, true};

// Pixels are stored row after row, one byte each: at 640 wide, (639, 399) is index 399 x 640 + 639
// = 255,999. Nothing checks the range, so x and y must lie inside the current picture.
std::uint8_t PixelOf(const WindowFrame& frame, int x, int y) {
  return frame.Image().pixels[static_cast<std::size_t>(y * frame.Image().width + x)];
}

// The times sit just past the changes: at 70 Hz, 120 ms is frame 8 (cursor off), 240 ms frame 16
// (characters off, cursor back on) and 460 ms frame 32, where both cycles start again.
TEST(BlinkPhaseTest, FollowsTheSeventyHertzRefresh) {
  struct Case {
    int ms;
    BlinkPhase phase;
  };
  // Cursor: 8 frames on, 8 off (about 114 ms each); characters: 16 and 16 (about 229 ms).
  for (const Case& c : {Case{0, {true, true}}, Case{100, {true, true}}, Case{120, {true, false}},
                        Case{220, {true, false}}, Case{240, {false, true}}, Case{350, {false, false}},
                        Case{460, {true, true}}}) {
    EXPECT_EQ(BlinkPhaseAt(milliseconds(c.ms)), c.phase) << c.ms << " ms";
  }
}

class TextFrameTest : public ::testing::Test {
 protected:
  TextFrameTest() {
    display.SetMode(TextMode());
    display.foreground = 7;
    display.background = 1;
    display.ClearActivePage();
    display.cursor.shown = false;
    // The first picture's rows are taken here, so that a test sees only the rows its own changes
    // touch.
    frame.Update(display, kAllOn);
    frame.TakeChangedRows();
  }
  Display display;
  WindowFrame frame;
};

TEST_F(TextFrameTest, RendersCellsWithTheTextFontAt640x400) {
  EXPECT_EQ(frame.Image().width, 640);
  EXPECT_EQ(frame.Image().height, 400);
  EXPECT_EQ(PixelOf(frame, 0, 0), 1);      // blue background
  EXPECT_EQ(PixelOf(frame, 639, 399), 1);
}

TEST_F(TextFrameTest, ReportsOnlyTheRowsOfChangedCells) {
  display.PutCharacter(13, 5, 'A');
  EXPECT_TRUE(frame.Update(display, kAllOn));
  // Text rows count from 1 and spans exclude their end: row 13 covers (13 - 1) x 16 = 192 up to
  // 208. Taking the spans also empties the list.
  EXPECT_EQ(frame.TakeChangedRows(), (std::vector<RowSpan>{{192, 208}}));
  EXPECT_FALSE(frame.Update(display, kAllOn));
  EXPECT_TRUE(frame.TakeChangedRows().empty());
}

TEST_F(TextFrameTest, DrawsTheCursorAsAnUnderlineInTheCharactersColourWhileShownAndOn) {
  // A space has no ink, so any pixel of colour 7 in this cell comes from the cursor.
  display.PutCharacter(3, 10, ' ');
  display.cursor = Cursor{3, 10, true};
  frame.Update(display, kAllOn);
  const int left = 9 * 8;
  const int top = 2 * 16;
  EXPECT_EQ(frame.TakeChangedRows(), (std::vector<RowSpan>{{32, 48}}));
  for (int line = 0; line < 16; ++line) {
    const std::uint8_t expected = (line == 13 || line == 14) ? 7 : 1;
    EXPECT_EQ(PixelOf(frame, left, top + line), expected) << "scan line " << line;
    EXPECT_EQ(PixelOf(frame, left + 7, top + line), expected) << "scan line " << line;
  }
  EXPECT_EQ(PixelOf(frame, left + 8, top + 13), 1);  // the next cell has none

  frame.Update(display, BlinkPhase{true, false});  // blinks off
  EXPECT_EQ(frame.TakeChangedRows(), (std::vector<RowSpan>{{32, 48}}));
  EXPECT_EQ(PixelOf(frame, left, top + 13), 1);

  display.cursor = Cursor{5, 1, true};  // moves: both rows change
  frame.Update(display, kAllOn);
  // The cursor was blinked off in the last picture, so its old row 3 already looks right and only
  // row 5, from 64 to 80, differs.
  EXPECT_EQ(frame.TakeChangedRows(), (std::vector<RowSpan>{{64, 80}}));
  EXPECT_EQ(PixelOf(frame, 0, 64 + 13), 7);
}

TEST_F(TextFrameTest, BlinkingCharactersVanishInTheOffPhaseAndOthersStay) {
  // Adding 16 to a colour makes the character blink. The full block inks its whole cell, so one
  // pixel inside tells whether it is drawn.
  display.foreground = 16 + 15;  // blinking bright white
  display.PutCharacter(1, 1, 0xDB);  // full block
  display.foreground = 15;
  display.PutCharacter(2, 1, 0xDB);
  frame.Update(display, kAllOn);
  frame.TakeChangedRows();
  EXPECT_EQ(PixelOf(frame, 3, 8), 15);

  frame.Update(display, BlinkPhase{false, true});
  EXPECT_EQ(frame.TakeChangedRows(), (std::vector<RowSpan>{{0, 16}}));  // only the blinking row
  EXPECT_EQ(PixelOf(frame, 3, 8), 1);
  EXPECT_EQ(PixelOf(frame, 3, 16 + 8), 15);
}

TEST(GraphicsFrameTest, CopiesOnlyChangedPixelRowsAndAllRowsOnAPageSwitch) {
  Display display;
  display.SetMode(*FindMode(9));
  WindowFrame frame;
  EXPECT_TRUE(frame.Update(display, kAllOn));
  EXPECT_EQ(frame.TakeChangedRows(), (std::vector<RowSpan>{{0, 350}}));
  EXPECT_EQ(frame.Image().width, 640);
  EXPECT_EQ(frame.Image().height, 350);

  display.FillRect(10, 20, 30, 22, 4);
  display.PlotPixel(5, 100, 2);
  frame.Update(display, kAllOn);
  // The rectangle includes its last row, 22, so its span ends at 23. Changed rows that don't touch
  // stay separate spans.
  EXPECT_EQ(frame.TakeChangedRows(), (std::vector<RowSpan>{{20, 23}, {100, 101}}));
  EXPECT_EQ(PixelOf(frame, 10, 21), 4);
  EXPECT_EQ(PixelOf(frame, 5, 100), 2);

  display.SelectPages(1, 1);  // the other page shows: everything may differ
  frame.Update(display, kAllOn);
  EXPECT_EQ(frame.TakeChangedRows(), (std::vector<RowSpan>{{0, 350}}));
  EXPECT_EQ(PixelOf(frame, 10, 21), 0);
}

TEST(GraphicsFrameTest, ANewModeResizesThePicture) {
  Display display;
  display.SetMode(*FindMode(9));
  WindowFrame frame;
  // These rows are deliberately not taken: after the mode change a single span of the new height
  // must stand for everything.
  frame.Update(display, kAllOn);
  display.SetMode(*FindMode(12));
  EXPECT_TRUE(frame.Update(display, kAllOn));
  EXPECT_EQ(frame.Image().height, 480);
  EXPECT_EQ(frame.TakeChangedRows(), (std::vector<RowSpan>{{0, 480}}));
}

}  // namespace
}  // namespace velmo
