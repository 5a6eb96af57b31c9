// The text painter's diffs shown by a real terminal (libvterm): frames of random changes, in
// every colour depth and with blinking, and in a terminal just as wide as the page (where a write
// to the last column leaves the cursor waiting to wrap), leave the terminal as a plain repaint of
// every cell does; and the bytes of a change are the fewest: gaps, colours, moves.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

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
  int rows = 30;  // the terminal, the page centred in it as the host places it
  int columns = 86;
};

void PrintTo(const DepthCase& testCase, std::ostream* out) { *out << testCase.name; }

class TextDiffs : public ::testing::TestWithParam<DepthCase> {};

TEST_P(TextDiffs, LeaveTheTerminalAsAFullRepaintDoes) {
  const TerminalColourDepth depth = GetParam().depth;
  const int rows = GetParam().rows, columns = GetParam().columns;
  const int top = (rows - 25) / 2, left = (columns - 80) / 2;
  Display display;
  VisiblePicture picture;
  TerminalTextPainter painter(depth);
  testing::VirtualTerminal painted(rows, columns);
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
    painter.Paint(testing::PictureOf(picture, display), top, left, out);
    painted.Feed(out);
    testing::VirtualTerminal reference(rows, columns);
    PaintEveryCell(picture, depth, top, left, reference);
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        const testing::ShownCell got = painted.Cell(top + row, left + column);
        const testing::ShownCell want = reference.Cell(top + row, left + column);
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
                                           DepthCase{"TrueColour", TerminalColourDepth::kTrueColour},
                                           DepthCase{"TrueColourAsWideAsThePage", TerminalColourDepth::kTrueColour, 25, 80}),
                         testing::CaseName());

// A cell put on the page: its 1-based place, character and colours (16 and up blink).
struct Put {
  int row;
  int column;
  char character;
  std::uint8_t foreground;
  std::uint8_t background;
};

struct BytesCase {
  const char* name;
  std::vector<Put> before;  // painted first with the whole screen, whose last cell sets the colours
  std::vector<Put> changes;
  const char* bytes;        // what the next paint writes, in 16 colours, the cursor at home
};

void PrintTo(const BytesCase& testCase, std::ostream* out) { *out << testCase.name; }

class TextBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(TextBytes, AreTheFewestForTheChange) {
  Display display;
  VisiblePicture picture;
  TerminalTextPainter painter(TerminalColourDepth::k16);
  const auto put = [&display](const std::vector<Put>& cells) {
    for (const Put& cell : cells) {
      display.foreground = cell.foreground;
      display.background = cell.background;
      display.PutCharacter(cell.row, cell.column, static_cast<std::uint8_t>(cell.character));
    }
  };
  std::string first;
  put(GetParam().before);
  painter.Paint(testing::PictureOf(picture, display), 0, 0, first);
  put(GetParam().changes);
  std::string out;
  painter.Paint(testing::PictureOf(picture, display), 0, 0, out);
  EXPECT_EQ(out, GetParam().bytes);
}

// The cursor starts at home, where the display keeps it. 16 colours: light grey 37/40, yellow on
// blue 93/44, red 31.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextBytes,
    ::testing::Values(
        // One unchanged cell in the colours drawn: written again (one byte) instead of a forward
        // move (three); a gap of four is moved over.
        BytesCase{"AShortGapIsWrittenAgainALongOneMovedOver",
                  {},
                  {{25, 1, 'a', 7, 0}, {3, 10, 'b', 7, 0}, {3, 12, 'c', 7, 0}, {3, 17, 'd', 7, 0}},
                  "\x1b[3;10Hb c\x1b[4Cd\x1b[25Ha\x1b[H"},
        // The gap is in the colours the next cell needs: they are set before it, not after.
        BytesCase{"AGapInTheNextCellsColoursIsWrittenInThem",
                  {{3, 11, 'x', 14, 1}},
                  {{3, 10, 'b', 7, 0}, {3, 12, 'c', 14, 1}},
                  "\x1b[3;10Hb\x1b[93;44mxc\x1b[H"},
        // A gap of two colours would need two colour changes: moved over.
        BytesCase{"AGapOfTwoColoursIsMovedOver",
                  {{3, 12, 'x', 14, 1}, {3, 20, 'z', 7, 0}},
                  {{3, 10, 'b', 7, 0}, {3, 13, 'd', 7, 0}},
                  "\x1b[3;10Hb\x1b[2Cd\x1b[H"},
        // After the last column the cursor waits to wrap and its column is not known: placed
        // absolutely, never moved back from a column past the page.
        BytesCase{"AfterTheLastColumnTheMoveIsAbsolute",
                  {},
                  {{12, 80, 'a', 7, 0}, {13, 76, 'b', 7, 0}},
                  "\x1b[12;80Ha\x1b[13;76Hb\x1b[H"},
        // From blinking yellow on blue to red on black a reset (0;31;40) is shorter than the
        // changes (25;31;40).
        BytesCase{"AResetWhereItIsShorterThanTheChanges",
                  {{25, 80, 'y', 30, 1}},
                  {{5, 1, 'e', 4, 0}},
                  "\x1b[5H\x1b[0;31;40me\x1b[H"}),
    testing::CaseName());

}  // namespace
}  // namespace velmo
