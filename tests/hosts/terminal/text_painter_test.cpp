// The text painter's diffs shown by a real terminal (libvterm): frames of random changes, in
// every colour depth and with blinking, leave the terminal as a plain repaint of every cell
// does; and a short gap is written again where moving over it costs more.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "display/cp437.h"
#include "display/display.h"
#include "display/utf8.h"
#include "display/visible_picture.h"
#include "hosts/terminal/painters/text_painter.h"
#include "terminal_vterm.h"
#include "test_support.h"

namespace velmo {
namespace {

// The plainest painting of the picture: every cell placed, reset and coloured on its own.
void PaintEveryCell(const VisiblePicture& picture, TerminalColourDepth depth, int top, int left,
                    testing::VirtualTerminal& screen) {
  const ModeInfo& mode = picture.Mode();
  std::string out;
  for (int row = 0; row < mode.textRows; ++row) {
    for (int column = 0; column < mode.textColumns; ++column) {
      const TextCell cell = picture.Cells()[static_cast<std::size_t>(row * mode.textColumns + column)];
      const int foreground = cell.attribute & 0x0F, background = (cell.attribute >> 4) & 0x07;
      out += "\x1b[" + std::to_string(top + row + 1) + ";" + std::to_string(left + column + 1) + "H\x1b[0;";
      if (cell.attribute & 0x80) out += "5;";
      out += ColourParameters(depth, foreground, picture.Palette()[static_cast<std::size_t>(foreground)], false) + ";" +
             ColourParameters(depth, background, picture.Palette()[static_cast<std::size_t>(background)], true) + "m";
      AppendUtf8(out, cell.character == 0 ? U' ' : Cp437ToUnicode(cell.character));
    }
  }
  screen.Feed(out);
}

struct DepthCase {
  const char* name;
  TerminalColourDepth depth;
};

void PrintTo(const DepthCase& testCase, std::ostream* out) { *out << testCase.name; }

class TextDiffs : public ::testing::TestWithParam<DepthCase> {};

TEST_P(TextDiffs, LeaveTheTerminalAsAFullRepaintDoes) {
  constexpr int kTop = 2, kLeft = 3;  // the page in a larger terminal, as the host centres it
  const TerminalColourDepth depth = GetParam().depth;
  Display display;
  VisiblePicture picture;
  TerminalTextPainter painter(depth);
  testing::VirtualTerminal painted(30, 86);
  std::mt19937 random(29);
  for (int frame = 0; frame < 40; ++frame) {
    // A few runs of changes of random lengths, some of one colour, some ending on the last column.
    for (int run = 0; run < 4; ++run) {
      const int row = 1 + static_cast<int>(random() % 25);
      int column = 1 + static_cast<int>(random() % 80);
      const int length = 1 + static_cast<int>(random() % 12);
      const bool oneColour = random() % 2 == 0;
      for (int i = 0; i < length && column <= 80; ++i, column += 1 + static_cast<int>(random() % 3)) {
        if (!oneColour || i == 0) {
          display.foreground = static_cast<std::uint8_t>(random() % 32);
          display.background = static_cast<std::uint8_t>(random() % 8);
        }
        display.PutCharacter(row, column, static_cast<std::uint8_t>(random() % 4 == 0 ? 0xB0 + random() % 40 : 'a' + random() % 26));
      }
    }
    std::string out;
    painter.Paint(testing::PictureOf(picture, display), kTop, kLeft, out);
    painted.Feed(out);
    testing::VirtualTerminal reference(30, 86);
    PaintEveryCell(picture, depth, kTop, kLeft, reference);
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        const testing::ShownCell got = painted.Cell(kTop + row, kLeft + column);
        const testing::ShownCell want = reference.Cell(kTop + row, kLeft + column);
        ASSERT_TRUE(got.character == want.character && got.foreground == want.foreground &&
                    got.background == want.background && got.bold == want.bold && got.blink == want.blink)
            << "frame " << frame << ", cell " << row << "," << column << "\n" << painted.ScreenText();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, TextDiffs,
                         ::testing::Values(DepthCase{"Eight", TerminalColourDepth::k8},
                                           DepthCase{"Sixteen", TerminalColourDepth::k16},
                                           DepthCase{"Palette256", TerminalColourDepth::k256},
                                           DepthCase{"TrueColour", TerminalColourDepth::kTrueColour}),
                         testing::CaseName());

// One unchanged cell between two changed ones of its colour: written again (one byte) instead of
// a forward move (three); a gap of four is moved over ("\x1b[4C").
TEST(TextDiffs, AShortGapIsWrittenAgainALongOneMovedOver) {
  Display display;
  VisiblePicture picture;
  TerminalTextPainter painter(TerminalColourDepth::k16);
  std::string first;
  painter.Paint(testing::PictureOf(picture, display), 0, 0, first);
  display.PutCharacter(25, 1, 'a');  // the cursor left at the bottom, away from the changes
  display.PutCharacter(3, 10, 'b');
  display.PutCharacter(3, 12, 'c');
  display.PutCharacter(3, 17, 'd');
  std::string out;
  painter.Paint(testing::PictureOf(picture, display), 0, 0, out);
  EXPECT_EQ(out, "\x1b[3;10Hb c\x1b[4Cd\x1b[25Ha\x1b[H");
}

}  // namespace
}  // namespace velmo
