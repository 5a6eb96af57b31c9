// Printed text in the graphics modes: which printed characters the picture still shows (and the
// picture without them), and where they go among the terminal's cells.
#include <gtest/gtest.h>

#include "display/display.h"
#include "display/modes.h"
#include "display/visible_picture.h"
#include "hosts/terminal/printed_text/printed_text.h"
#include "hosts/terminal/printed_text/text_layout.h"
#include "test_support.h"

namespace velmo {
namespace {

// Rows and columns count from 0, one column a character, all in colour 15: Run(6, 9, "95") puts 9
// at column 9 and 5 at column 10.
std::vector<PrintedCharacter> Run(int row, int column, const std::string& text) {
  std::vector<PrintedCharacter> characters;
  for (std::size_t i = 0; i < text.size(); ++i) {
    characters.push_back(PrintedCharacter{row, column + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), 15});
  }
  return characters;
}

// Keeps the order given, which matters: the layout test finds where a run begins by comparing each
// character with the one before it.
std::vector<PrintedCharacter> Joined(std::initializer_list<std::vector<PrintedCharacter>> runs) {
  std::vector<PrintedCharacter> all;
  for (const auto& run : runs) all.insert(all.end(), run.begin(), run.end());
  return all;
}

// A cell counted from the terminal's corner, not the block's: in a block starting at column 6, the
// picture's column 0 is column 6 here.
struct Place {
  int row;
  int column;
};

struct LayoutCase {
  const char* name;
  std::vector<PrintedCharacter> characters;  // of a mode with 30 rows of 80 columns
  CellBlock block;
  int terminalColumns;
  std::vector<Place> firsts;  // where the first character of each run goes
};

class TextLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TextLayout, PutsEachRunWholeAndApartWhereItIsInThePicture) {
  const LayoutCase& c = GetParam();
  const std::vector<PlacedCharacter> placed = PlaceText(c.characters, 30, 80, c.block, c.terminalColumns);
  // The loop below pairs both lists by index, so a differing size has to stop the test here.
  ASSERT_EQ(placed.size(), c.characters.size());
  std::vector<Place> firsts;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    EXPECT_EQ(placed[i].character, c.characters[i].character);
    // A new run begins where the row changes or a column is skipped; after "0123456789" at columns
    // 0 to 9, a character at column 11 starts one.
    const bool first = i == 0 || c.characters[i].row != c.characters[i - 1].row ||
                       c.characters[i].column != c.characters[i - 1].column + 1;
    if (first) {
      firsts.push_back({placed[i].row, placed[i].column});
    } else {
      EXPECT_EQ(placed[i].row, placed[i - 1].row);
      EXPECT_EQ(placed[i].column, placed[i - 1].column + 1) << "a run stays whole";
    }
    EXPECT_LT(placed[i].column, c.terminalColumns);
  }
  EXPECT_EQ(firsts.size(), c.firsts.size());
  // The shorter length bounds the loop, so a wrong number of runs fails above without reading past
  // either list.
  for (std::size_t i = 0; i < std::min(firsts.size(), c.firsts.size()); ++i) {
    EXPECT_EQ(firsts[i].row, c.firsts[i].row) << "run " << i;
    EXPECT_EQ(firsts[i].column, c.firsts[i].column) << "run " << i;
  }
}

// 80x25 cells show a 640x480 picture in 67x25 cells from column 6.
constexpr CellBlock kSmall{0, 6, 25, 67};

// Places scale with the block, but characters stay one cell wide. In kSmall the clock's column 8
// gives 8*67/80 = 6.7, so 6, plus 6 is 12. The second of RunsKeptApart would land on 15, the last
// cell of the first run (6 to 15), and goes to 17, leaving a blank. The run from column 70 would
// start at 64 and end at 73, so in 70 columns it moves to 60. In ten rows, picture rows 28 and 29
// both belong near the last, so the first takes row 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLayout,
    ::testing::Values(
        LayoutCase{"ClockAndCounters", Joined({Run(5, 8, "12:34:56"), Run(6, 9, "95"), Run(7, 9, "66")}), kSmall, 80,
                   {{4, 12}, {5, 13}, {6, 13}}},
        LayoutCase{"NeighbourRowsKeptApart", Joined({Run(2, 0, "ab"), Run(3, 0, "cd")}), kSmall, 80, {{2, 6}, {3, 6}}},
        LayoutCase{"LastRowsPulledUpInsideTheBlock", Joined({Run(28, 0, "x"), Run(29, 0, "y")}), CellBlock{0, 0, 10, 27}, 80,
                   {{8, 0}, {9, 0}}},
        LayoutCase{"LongMessageWhole", Run(0, 0, "Path/File access error in module velmo3   at address 0000:0002"), kSmall, 80,
                   {{0, 6}}},
        LayoutCase{"RunsKeptApart", Joined({Run(10, 0, "0123456789"), Run(10, 11, "abcde")}), kSmall, 80, {{8, 6}, {8, 17}}},
        LayoutCase{"PushedLeftToEndInsideTheTerminal", Run(10, 70, "0123456789"), kSmall, 70, {{8, 60}}}),
    testing::CaseName());

// Printed characters count as text only while their pixels are their glyph; the picture without
// them has their cells black.
TEST(PrintedTextTest, IsWhatThePictureStillShowsAsPrinted) {
  Display display;
  display.SetMode(*FindMode(12));
  display.FillRect(0, 0, 639, 479, 1);
  display.foreground = 14;
  // PutCharacter counts from 1 and PrintedCharacter from 0, so row 3, column 5 is expected back as
  // {2, 4}.
  display.PutCharacter(3, 5, 'A');
  display.PutCharacter(3, 6, 'B');
  VisiblePicture picture;
  PictureViewer viewer;
  PrintedText printed;
  std::vector<bool> changed;
  picture.Update(display, BlinkPhase{});
  printed.Update(picture, viewer.Look(picture), changed);
  EXPECT_EQ(printed.Characters(),
            (std::vector<PrintedCharacter>{{2, 4, 'A', 14}, {2, 5, 'B', 14}}));
  for (int y = 32; y < 48; ++y) {
    for (int x = 32; x < 48; ++x) ASSERT_EQ(printed.Pixels()[static_cast<std::size_t>(y * 640 + x)], 0) << x << "," << y;
  }
  EXPECT_EQ(printed.Pixels()[static_cast<std::size_t>(31 * 640 + 32)], 1) << "the picture around is kept";

  // Four pixels inside B's cell are enough to stop it counting as text, while A is untouched.
  display.FillRect(40, 40, 41, 41, 12);  // drawn over B
  picture.Update(display, BlinkPhase{});
  printed.Update(picture, viewer.Look(picture), changed);
  EXPECT_EQ(printed.Characters(), (std::vector<PrintedCharacter>{{2, 4, 'A', 14}}));
  EXPECT_EQ(printed.Pixels()[static_cast<std::size_t>(40 * 640 + 40)], 12) << "B's cell is picture again";
  EXPECT_TRUE(changed[40]);
  EXPECT_FALSE(changed[100]);
}

}  // namespace
}  // namespace velmo
