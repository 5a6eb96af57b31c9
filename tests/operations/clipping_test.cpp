// Clipping at each of the four edges and corners, for every drawing operation in both graphics
// modes: drawn across an edge, a shape paints exactly the part of its whole picture (drawn in the
// middle of the screen) that falls on the screen, and leaves every other pixel as it was. Text
// printed into the edge cells changes its own cell and no other.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "files.h"
#include "font.h"
#include "font_test_records.h"
#include "graphics.h"
#include "screen.h"
#include "test_support.h"

namespace velmo {
namespace {

constexpr Int16 kBackground = 3;
constexpr Int16 kInk = 14;
constexpr int kWidth = 640;

Int16 I16(int value) { return static_cast<Int16>(value); }

// The active page as colour indices, row after row.
std::vector<std::uint8_t> PagePixels(const Display& display) {
  const DisplayPage& page = display.Page(display.ActivePage());
  const std::size_t size = static_cast<std::size_t>(display.Mode().width * display.Mode().height);
  return {page.pixels.data(), page.pixels.data() + size};
}

// A shape drawn with its centre (or top left, for text) at (x, y).
using Draw = std::function<void(int x, int y)>;

struct ClipCase {
  std::string name;
  int mode;
  Draw draw;
};

void PrintTo(const ClipCase& testCase, std::ostream* out) { *out << testCase.name; }

// velmo3's renderer: two 16-pixel runs a column, a gap of one between glyphs.
void WriteClipFont(const std::string& path) {
  testing::TestFont font;
  font.columnWords = 2;
  font.glyphGap = 1;
  font.glyphs = {{'A', {0xF00F, 0x8001, 0xFFFF, 0x0F0F, 0x1234, 0x8000}}, {'B', {0xAAAA, 0x5555, 0x0001, 0xFFFF}}};
  testing::WriteRecords(path, font.Records());
}

class Clipping : public ::testing::TestWithParam<ClipCase> {
 protected:
  void SetUp() override {
    SetScreenMode(I16(GetParam().mode));
    height_ = machine_.display().Mode().height;
    const std::string folder = testing::MakeTempDirectory("clipping");
    WriteClipFont(folder + "/clip.qbf");
    OpenFile(folder + "/clip.qbf", 1);
  }
  std::vector<std::uint8_t> DrawnAt(int x, int y) {
    FillBox(-1, -1, 640, 480, kBackground);
    GetParam().draw(x, y);
    return PagePixels(machine_.display());
  }
  testing::HeadlessMachine machine_;
  int height_ = 0;
};

TEST_P(Clipping, PaintsThePartOnTheScreenAndNothingBeyondEachEdgeAndCorner) {
  const int middleX = kWidth / 2, middleY = height_ / 2;
  const std::vector<std::uint8_t> whole = DrawnAt(middleX, middleY);
  ASSERT_NE(whole, std::vector<std::uint8_t>(whole.size(), kBackground)) << "the shape draws something";
  const int right = kWidth - 1, bottom = height_ - 1;
  struct Place {
    const char* name;
    int x, y;
  };
  // On each edge and corner, and one pixel past it.
  const Place places[] = {
      {"left edge", 0, middleY},        {"past the left edge", -1, middleY},
      {"right edge", right, middleY},   {"past the right edge", right + 1, middleY},
      {"top edge", middleX, 0},         {"past the top edge", middleX, -1},
      {"bottom edge", middleX, bottom}, {"past the bottom edge", middleX, bottom + 1},
      {"top left", 0, 0},               {"past the top left", -1, -1},
      {"top right", right, 0},          {"past the top right", right + 1, -1},
      {"bottom left", 0, bottom},       {"past the bottom left", -1, bottom + 1},
      {"bottom right", right, bottom},  {"past the bottom right", right + 1, bottom + 1},
  };
  for (const Place& place : places) {
    const std::vector<std::uint8_t> drawn = DrawnAt(place.x, place.y);
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // The pixel of the whole shape that lands here, or the background where none does.
        const int fromX = x - place.x + middleX, fromY = y - place.y + middleY;
        const bool covered = fromX >= 0 && fromX < kWidth && fromY >= 0 && fromY < height_;
        const std::uint8_t expected = covered ? whole[static_cast<std::size_t>(fromY * kWidth + fromX)] : kBackground;
        const std::uint8_t got = drawn[static_cast<std::size_t>(y * kWidth + x)];
        if (got != expected) {
          ADD_FAILURE() << place.name << ": pixel (" << x << ", " << y << ") is " << int{got} << ", not "
                        << int{expected};
          y = height_;  // the first difference of each place is enough
          break;
        }
      }
    }
  }
}

std::vector<ClipCase> Shapes() {
  const std::vector<std::pair<const char*, Draw>> shapes = {
      {"Pixel", [](int x, int y) { FillBox(I16(x), I16(y), I16(x), I16(y), kInk); }},
      {"FilledBox", [](int x, int y) { FillBox(I16(x + 9), I16(y + 7), I16(x - 10), I16(y - 6), kInk); }},
      {"NarrowFilledBox", [](int x, int y) { FillBox(I16(x - 6), I16(y - 3), I16(x + 5), I16(y + 3), kInk); }},
      {"Box", [](int x, int y) { DrawBox(I16(x - 9), I16(y - 5), I16(x + 9), I16(y + 5), kInk); }},
      {"HorizontalStyledLine",
       [](int x, int y) { DrawStyledLine(I16(x + 12), I16(y), I16(x - 12), I16(y), kInk, I16(0xF35A)); }},
      {"VerticalStyledLine",
       [](int x, int y) { DrawStyledLine(I16(x), I16(y + 12), I16(x), I16(y - 12), kInk, I16(0xF35A)); }},
      {"SlantedLine", [](int x, int y) { DrawStyledLine(I16(x - 12), I16(y - 5), I16(x + 12), I16(y + 7), kInk, -1); }},
      {"SlantedStyledLine",
       [](int x, int y) { DrawStyledLine(I16(x + 12), I16(y - 9), I16(x - 12), I16(y + 9), kInk, I16(0xE4C8)); }},
      {"Circle", [](int x, int y) { DrawCircle(static_cast<Single>(x), static_cast<Single>(y), 10, kInk); }},
      {"SmallCircle", [](int x, int y) { DrawCircle(static_cast<Single>(x), static_cast<Single>(y), 2, kInk); }},
      {"FontRuns", [](int x, int y) { velmo3::DrawFontText("AB A", I16(x - 5), I16(y - 16), kInk, 1); }},
  };
  std::vector<ClipCase> cases;
  for (const int mode : {12, 9}) {
    for (const auto& [name, draw] : shapes) cases.push_back({std::string(name) + (mode == 12 ? "In640x480" : "In640x350"), mode, draw});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Shapes, Clipping, ::testing::ValuesIn(Shapes()), testing::CaseName());

// The edge cells of each mode: (row, column) from 1, and whether printing there scrolls (the
// bottom right cell: the cursor goes past the last cell).
struct EdgeCell {
  int row;  // 0 for the mode's last row
  int column;
};

constexpr EdgeCell kEdgeCells[] = {{1, 1}, {1, 40}, {1, 80}, {13, 1}, {13, 80}, {0, 1}, {0, 40}, {0, 80}};

class TextAtTheEdges : public ::testing::TestWithParam<int> {};

// A character printed into an edge cell fills that cell with the glyph it has anywhere else and
// changes no pixel outside it; in the bottom right cell the cursor then goes past the last cell
// and the page scrolls up one row of cells, the new bottom row colour 0.
TEST_P(TextAtTheEdges, AGraphicsModesCharacterChangesItsCellAndNoOther) {
  testing::HeadlessMachine machine;
  SetScreenMode(I16(GetParam()));
  const ModeInfo& mode = machine.display().Mode();
  const int height = mode.height, cellHeight = mode.cellHeight, rows = mode.textRows;
  const auto printAt = [&](int row, int column) {
    FillBox(-1, -1, 640, 480, kBackground);
    LocateCursor(I16(row), I16(column));
    PrintText("W", false);
    return PagePixels(machine.display());
  };
  const std::vector<std::uint8_t> middle = printAt(10, 30);
  const auto middleCell = [&](int x, int y) {
    return middle[static_cast<std::size_t>((9 * cellHeight + y) * kWidth + 29 * 8 + x)];
  };
  for (const EdgeCell& cell : kEdgeCells) {
    const int row = cell.row == 0 ? rows : cell.row;
    SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(cell.column));
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(kWidth * height), kBackground);
    const int left = (cell.column - 1) * 8, top = (row - 1) * cellHeight;
    for (int y = 0; y < cellHeight; ++y) {
      for (int x = 0; x < 8; ++x) {
        const std::uint8_t pixel = middleCell(x, y);
        ASSERT_TRUE(pixel == 15 || pixel == 0) << "glyph pixels in the text colour, the rest colour 0";
        expected[static_cast<std::size_t>((top + y) * kWidth + left + x)] = pixel;
      }
    }
    if (row == rows && cell.column == 80) {
      expected.erase(expected.begin(), expected.begin() + cellHeight * kWidth);
      expected.insert(expected.end(), static_cast<std::size_t>(cellHeight * kWidth), 0);
    }
    const std::vector<std::uint8_t> drawn = printAt(row, cell.column);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      if (drawn[i] != expected[i]) {
        ADD_FAILURE() << "pixel (" << i % kWidth << ", " << i / kWidth << ") is " << int{drawn[i]} << ", not "
                      << int{expected[i]};
        break;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, TextAtTheEdges, ::testing::Values(12, 9),
                         [](const ::testing::TestParamInfo<int>& mode) {
                           return mode.param == 12 ? std::string("In640x480") : std::string("In640x350");
                         });

// The same in the text mode, cell by cell: the character in its cell in the current colours, every
// other cell blank in them.
TEST(TextAtTheEdgesTest, ATextModeCharacterChangesItsCellAndNoOther) {
  testing::HeadlessMachine machine;
  SetScreenMode(0);
  SetTextColors(14, 1);
  const TextCell blank{' ', 0x1E}, printed{'W', 0x1E};  // yellow (14) on blue (1)
  for (const EdgeCell& cell : kEdgeCells) {
    const int row = cell.row == 0 ? 25 : cell.row;
    SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(cell.column));
    ClearScreen();
    LocateCursor(I16(row), I16(cell.column));
    PrintText("W", false);
    std::vector<TextCell> expected(80 * 25, blank);
    const int shownRow = row == 25 && cell.column == 80 ? 24 : row;  // the page scrolled up a row
    expected[static_cast<std::size_t>((shownRow - 1) * 80 + cell.column - 1)] = printed;
    EXPECT_EQ(machine.display().Page(0).cells, expected);
  }
}

}  // namespace
}  // namespace velmo
