// Tests of the display's character fonts and of the code page 437 to Unicode table.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "display/cp437.h"
#include "display/fonts.h"
#include "test_support.h"

namespace velmo {
namespace {

using Rows = std::vector<std::uint8_t>;

// Copies the glyph's rows into a vector, so that two glyphs compare by value and a row can be
// indexed. The cast keeps the low eight bits only: `code` must lie in 0 to 255, as 256 would fetch
// glyph 0.
Rows RowsOf(CellFont font, int code) {
  const auto rows = GlyphRows(font, static_cast<std::uint8_t>(code));
  return Rows(rows.begin(), rows.end());
}

// Each bit of a row is one pixel, so the set bits of all rows add up to the lit pixels: a row of
// 0xF0 adds 4.
int LitPixels(const Rows& rows) {
  int count = 0;
  for (const std::uint8_t row : rows) count += std::popcount(row);
  return count;
}

bool IsBlank(const Rows& rows) { return LitPixels(rows) == 0; }

struct FontCase {
  const char* name;
  CellFont font;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// FontCase; without it a failure prints the parameter as raw bytes.
void PrintTo(const FontCase& testCase, std::ostream* out) { *out << testCase.name; }

// Reads the font from the test parameter, so every TEST_P body below runs unchanged for both cell
// heights.
class DisplayFontTest : public ::testing::TestWithParam<FontCase> {
 protected:
  CellFont font() const { return GetParam().font; }
  Rows Glyph(int code) const { return RowsOf(font(), code); }
  int height() const { return CellHeight(font()); }
};

TEST(CellHeightTest, MatchesCellFont) {
  EXPECT_EQ(CellHeight(CellFont::k8x14), 14);
  EXPECT_EQ(CellHeight(CellFont::k8x16), 16);
}

// The tests below index rows up to height() - 1 with an unchecked operator[], so they depend on
// the size checked here.
TEST_P(DisplayFontTest, EveryGlyphHasOneRowPerScanLine) {
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(GlyphRows(font(), static_cast<std::uint8_t>(code)).size(),
              static_cast<std::size_t>(height()))
        << "code " << code;
  }
}

TEST_P(DisplayFontTest, NullSpaceAndNoBreakSpaceAreBlank) {
  // These are the codes that the table tested below maps to U+0000, the space and U+00A0. The next
  // two tests leave out the same three.
  for (const int code : {0x00, 0x20, 0xFF}) {
    EXPECT_TRUE(IsBlank(Glyph(code))) << "code " << code;
  }
}

TEST_P(DisplayFontTest, EveryOtherCodeHasAGlyph) {
  // The bounds leave out 0x00 and 0xFF and the `continue` leaves out the space, so 253 codes
  // remain.
  for (int code = 0x01; code <= 0xFE; ++code) {
    if (code == 0x20) continue;
    EXPECT_FALSE(IsBlank(Glyph(code))) << "code " << code;
  }
}

// Distinct characters must look distinct: catches a shifted table or a look-alike stand-in.
TEST_P(DisplayFontTest, NoTwoCodesShareAGlyph) {
  // Keyed by the rows as a string: GCC 12 misreads the bounds of vector<uint8_t>'s ordering
  // at -O3 (-Wstringop-overread), which string's ordering avoids.
  std::set<std::string> seen;
  // The three blank glyphs are equal to one another, so they must be skipped here.
  for (int code = 0x01; code <= 0xFE; ++code) {
    if (code == 0x20) continue;
    const Rows rows = Glyph(code);
    // insert() returns false in `second` when the same rows are already in the set, so the message
    // names the later code of a pair.
    EXPECT_TRUE(seen.insert(std::string(rows.begin(), rows.end())).second)
        << "code " << code << " repeats a glyph";
  }
}

TEST_P(DisplayFontTest, LettersDiffer) {
  EXPECT_NE(Glyph('A'), Glyph('B'));
  EXPECT_NE(Glyph('O'), Glyph('0'));
  EXPECT_NE(Glyph('l'), Glyph('1'));
}

// ASCII glyphs are drawn 7 pixels wide so neighbouring characters never touch.
TEST_P(DisplayFontTest, AsciiGlyphsLeaveTheRightmostColumnClear) {
  for (int code = 0x21; code <= 0x7E; ++code) {
    for (const std::uint8_t row : Glyph(code)) {
      // Bit 0 is the rightmost pixel and bit 7 the leftmost.
      EXPECT_EQ(row & 0x01, 0) << "code " << code;
    }
  }
}

TEST_P(DisplayFontTest, BlockElementsFillTheirPartOfTheCell) {
  // Gives 7 for the 14-row font and 8 for the 16-row one; row `half` itself already belongs to the
  // lower half.
  const int half = height() / 2;
  for (int row = 0; row < height(); ++row) {
    const bool lowerHalf = row >= half;
    EXPECT_EQ(Glyph(0xDB)[row], 0xFF) << "full block, row " << row;
    EXPECT_EQ(Glyph(0xDC)[row], lowerHalf ? 0xFF : 0x00) << "lower half, row " << row;
    EXPECT_EQ(Glyph(0xDD)[row], 0xF0) << "left half, row " << row;
    EXPECT_EQ(Glyph(0xDE)[row], 0x0F) << "right half, row " << row;
    EXPECT_EQ(Glyph(0xDF)[row], lowerHalf ? 0x00 : 0xFF) << "upper half, row " << row;
  }
}

TEST_P(DisplayFontTest, ShadesLightAQuarterHalfAndThreeQuartersOfTheCell) {
  // 112 pixels in the 8x14 cell, so 28, 56 and 84 lit; 128 in the 8x16 cell, so 32, 64 and 96.
  const int cellPixels = 8 * height();
  EXPECT_EQ(LitPixels(Glyph(0xB0)), cellPixels / 4);
  EXPECT_EQ(LitPixels(Glyph(0xB1)), cellPixels / 2);
  EXPECT_EQ(LitPixels(Glyph(0xB2)), cellPixels * 3 / 4);
}

// Line-drawing glyphs must reach exactly the cell edges their lines run to, so boxes join up.
struct LineCase {
  int code = 0;
  // Each flag says whether the glyph must have a lit pixel on that edge; false means that the edge
  // must be dark.
  bool left = false;
  bool right = false;
  bool top = false;
  bool bottom = false;
};

TEST_P(DisplayFontTest, LineDrawingReachesTheEdgesItJoins) {
  const LineCase cases[] = {
      {0xC4, true, true, false, false},   // ─
      {0xCD, true, true, false, false},   // ═
      {0xB3, false, false, true, true},   // │
      {0xBA, false, false, true, true},   // ║
      {0xDA, false, true, false, true},   // ┌
      {0xBF, true, false, false, true},   // ┐
      {0xC0, false, true, true, false},   // └
      {0xD9, true, false, true, false},   // ┘
      {0xC9, false, true, false, true},   // ╔
      {0xBC, true, false, true, false},   // ╝
      {0xC5, true, true, true, true},     // ┼
      {0xCE, true, true, true, true},     // ╬
      {0xC3, false, true, true, true},    // ├
      {0xB4, true, false, true, true},    // ┤
  };
  for (const LineCase& line : cases) {
    const Rows glyph = Glyph(line.code);
    bool left = false;
    bool right = false;
    for (const std::uint8_t row : glyph) {
      // One lit pixel in any row is enough for a side edge, so the flags gather over all rows. Top
      // and bottom need just the first and the last row.
      left = left || (row & 0x80) != 0;
      right = right || (row & 0x01) != 0;
    }
    EXPECT_EQ(left, line.left) << "code " << line.code;
    EXPECT_EQ(right, line.right) << "code " << line.code;
    // front() and back() need a glyph with at least one row.
    EXPECT_EQ(glyph.front() != 0, line.top) << "code " << line.code;
    EXPECT_EQ(glyph.back() != 0, line.bottom) << "code " << line.code;
  }
}

TEST_P(DisplayFontTest, DoubleLinesAreDrawnDouble) {
  int fullRowsOfHorizontal = 0;
  // Counts only rows lit across all eight pixels, so a line that stops short of an edge is not
  // counted.
  for (const std::uint8_t row : Glyph(0xCD)) fullRowsOfHorizontal += row == 0xFF ? 1 : 0;
  EXPECT_EQ(fullRowsOfHorizontal, 2) << "═";
  for (const std::uint8_t row : Glyph(0xBA)) EXPECT_EQ(std::popcount(row), 2) << "║";
}

// Runs each TEST_P once per font. GoogleTest needs the generated names to be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(BothFonts, DisplayFontTest,
                         ::testing::Values(FontCase{"Cell8x14", CellFont::k8x14}, FontCase{"Cell8x16", CellFont::k8x16}),
                         testing::CaseName());

// The samples include codes below 0x20 and 0x7F, which have pictures here and not control
// characters: 0x01 gives U+263A and 0x7F gives U+2302.
TEST(Cp437Test, SpotValues) {
  const struct {
    int code = 0;
    char32_t unicode = 0;
  } cases[] = {
      {0x00, U'\0'},     {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x03, U'\u2665'},
      {0x0F, U'\u263C'}, {0x10, U'\u25BA'}, {0x1F, U'\u25BC'}, {0x20, U' '},
      {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
      {0x9B, U'\u00A2'}, {0xB0, U'\u2591'}, {0xB1, U'\u2592'}, {0xB2, U'\u2593'},
      {0xB3, U'\u2502'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xDB, U'\u2588'},
      {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xFB, U'\u221A'}, {0xFE, U'\u25A0'},
      {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(c.code)), c.unicode) << "code " << c.code;
  }
}

TEST(Cp437Test, PrintableAsciiMapsToItself) {
  for (char32_t code = 0x20; code <= 0x7E; ++code) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(code)), code);
  }
}

TEST(Cp437Test, EveryCodeMapsToADifferentCharacter) {
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    // All 256 insertions must succeed, so no character stands for two codes and the table could be
    // inverted.
    EXPECT_TRUE(seen.insert(Cp437ToUnicode(static_cast<std::uint8_t>(code))).second)
        << "code " << code;
  }
}

}  // namespace
}  // namespace velmo
