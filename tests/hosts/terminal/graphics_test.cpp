// Graphics modes in the terminal: the thin-line-keeping sampler, the 4:3 block of cells, and the
// block symbol painter's bytes (half blocks and sextants) shown by a real terminal (libvterm):
// set colours, each cell's pixels, only changed cells, no full block over another background.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <set>

#include "display/display.h"
#include "errors.h"
#include "hosts/terminal/painters/symbol_painter.h"
#include "hosts/terminal/painters/colours.h"
#include "hosts/terminal/painters/graphics_layout.h"
#include "hosts/terminal/painters/graphics_sampler.h"
#include "display/modes.h"
#include "settings.h"
#include "terminal_vterm.h"
#include "reference_values.h"
#include "test_support.h"

namespace velmo {
namespace {

// Picture size in pixels, one colour index a byte, row by row. Mode 12 is drawn at this size too,
// so the painter tests pass the display's pixels with these same constants.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kOutWidth = 133;   // a 133x50-cell picture: 133x100 half-cells
constexpr int kOutHeight = 100;

using Picture = std::vector<std::uint8_t>;

Picture Filled(std::uint8_t colour) { return Picture(kWidth * kHeight, colour); }
// Points outside the picture are dropped, so a shape may run over the border without writing past
// the vector.
void Plot(Picture& picture, int x, int y, std::uint8_t colour) {
  if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) picture[static_cast<std::size_t>(y * kWidth + x)] = colour;
}
// The steps make one full turn, as 16 * radius steps of pi / (8 * radius) add up to 2 pi.
// Neighbouring steps lie pi / 8, about 0.39 pixels, apart along the ring, so rounding leaves no
// gaps; some pixels are just plotted twice.
void Ring(Picture& picture, int cx, int cy, int radius, std::uint8_t colour) {
  for (int step = 0; step < 16 * radius; ++step) {
    const double angle = step * 3.14159265358979 / (8.0 * radius);
    Plot(picture, cx + static_cast<int>(std::lround(radius * std::cos(angle))),
         cy + static_cast<int>(std::lround(radius * std::sin(angle))), colour);
  }
}
// The output pixel whose area holds source pixel (x, y).
std::size_t OutputOf(int x, int y) {
  // Finds the first output column whose right bound, rounded down, lies beyond x. For x = 300,
  // column 61 ends at 62 * 640 / 133 = 298 and column 62 at 303, so the answer is 62, which holds
  // 298 to 302. x must be below kWidth, or the column runs past the last one.
  int ox = 0;
  while (static_cast<long>(ox + 1) * kWidth / kOutWidth <= x) ++ox;
  // The same search by rows: y = 201 gives row 42, whose area is 201 to 205. The result is an
  // index into the row-by-row output, not a pair of coordinates.
  int oy = 0;
  while (static_cast<long>(oy + 1) * kHeight / kOutHeight <= y) ++oy;
  return static_cast<std::size_t>(oy * kOutWidth + ox);
}

// Each call uses a new sampler and an empty output vector, so no result can depend on an earlier
// picture. Sample has to size the vector itself, since the tests index it straight away.
Picture Sample(const Picture& picture) {
  ThinLineSampler sampler;
  Picture out;
  sampler.Sample(picture.data(), kWidth, kHeight, kOutWidth, kOutHeight, out);
  return out;
}

// Every output pixel touched by a thin shape shows the shape's colour: nothing of it vanishes
// or fades, at about a fifth of the resolution.
TEST(ThinLineSamplerTest, KeepsEveryPixelOfAOnePixelRingAndLine) {
  // A case's colour must differ from its ground. If they were equal, every source pixel would
  // count as part of the shape and the check would show nothing about thin lines.
  struct Case {
    const char* name;
    std::uint8_t ground;
    std::function<void(Picture&)> draw;
    std::uint8_t colour;
  };
  const Case cases[] = {
      {"RingOnBlack", 0, [](Picture& p) { Ring(p, 320, 240, 100, 14); }, 14},
      {"SmallRingOnBlack", 0, [](Picture& p) { Ring(p, 66, 260, 10, 9); }, 9},
      {"HorizontalLineOnBlue", 1, [](Picture& p) { for (int x = 0; x < kWidth; ++x) Plot(p, x, 201, 15); }, 15},
      {"VerticalLineOnWhite", 15, [](Picture& p) { for (int y = 0; y < kHeight; ++y) Plot(p, 333, y, 8); }, 8},
      {"DiagonalOnBlack", 0, [](Picture& p) { for (int i = 0; i < kHeight; ++i) Plot(p, i, i, 12); }, 12},
  };
  for (const Case& c : cases) {
    Picture picture = Filled(c.ground);
    c.draw(picture);
    const Picture out = Sample(picture);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // Only the shape's own pixels are followed to the output. Ground pixels are skipped
        // because an output pixel they share with the shape must show the shape.
        if (picture[static_cast<std::size_t>(y * kWidth + x)] != c.colour) continue;
        ASSERT_EQ(out[OutputOf(x, y)], c.colour) << c.name << ": source pixel (" << x << ", " << y << ")";
      }
    }
    // The exact set rules out two more failures: a blended third colour, and a shape spread so far
    // that no ground is left.
    const std::set<std::uint8_t> shown(out.begin(), out.end());
    EXPECT_EQ(shown, (std::set<std::uint8_t>{c.ground, c.colour})) << c.name;
  }
}

// The edge at x = 300 falls inside output column 62, which covers 298 to 302 and so holds both
// colours. Columns 61 to 63 are left unchecked; those further left must be 1 and those further
// right 4.
TEST(ThinLineSamplerTest, KeepsPlainRegionsAndMovesAnEdgeByAtMostOneOutputPixel) {
  Picture picture = Filled(1);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 300; x < kWidth; ++x) Plot(picture, x, y, 4);
  }
  const Picture out = Sample(picture);
  // With y = 0 the output row is 0, so the index OutputOf returns is the column itself.
  const int edge = static_cast<int>(OutputOf(300, 0));  // the output column holding the edge
  for (int oy = 0; oy < kOutHeight; ++oy) {
    for (int ox = 0; ox < kOutWidth; ++ox) {
      const std::uint8_t shown = out[static_cast<std::size_t>(oy * kOutWidth + ox)];
      if (ox < edge - 1) {
        EXPECT_EQ(shown, 1) << ox << "," << oy;
      } else if (ox > edge + 1) {
        EXPECT_EQ(shown, 4) << ox << "," << oy;
      }
    }
  }
}

// A frame along the picture's edges, inside a black field (velmo3's: 7 pixels at the left, 6 at
// the right, 26 at the top, 6 at the bottom), shrunk to the half-cells of common terminals: its
// four sides show alike, all along but at the corners, and the field inside stays black.
TEST(ThinLineSamplerTest, ShowsEachSideOfAFrameAlongThePicturesEdges) {
  struct Frame {
    const char* name;
    int left, right, top, bottom;  // the band's width on each side, source pixels
  };
  const Frame frames[] = {{"Velmo3", 7, 6, 26, 6}, {"OnePixel", 1, 1, 1, 1}, {"ThreePixels", 3, 3, 3, 3}, {"Even", 7, 7, 7, 7}};
  const int outSizes[][2] = {{67, 50}, {64, 48}, {80, 60}, {133, 100}, {66, 50}};
  for (const Frame& frame : frames) {
    Picture picture = Filled(15);
    for (int y = frame.top; y < kHeight - frame.bottom; ++y) {
      for (int x = frame.left; x < kWidth - frame.right; ++x) Plot(picture, x, y, 0);
    }
    for (const auto& size : outSizes) {
      const int outWidth = size[0], outHeight = size[1];
      ThinLineSampler sampler;
      Picture out;
      sampler.Sample(picture.data(), kWidth, kHeight, outWidth, outHeight, out);
      const auto shown = [&](int x, int y) { return out[static_cast<std::size_t>(y * outWidth + x)]; };
      const std::string where = std::string(frame.name) + " at " + std::to_string(outWidth) + "x" + std::to_string(outHeight);
      // Away from the corners, where the field's own corner is the thin shape on the ground.
      const int inset = 2 + frame.top * outHeight / kHeight;
      for (int y = inset; y < outHeight - 3; ++y) {
        ASSERT_EQ(shown(0, y), 15) << where << ": the left side, row " << y;
        ASSERT_EQ(shown(outWidth - 1, y), 15) << where << ": the right side, row " << y;
      }
      for (int x = 3; x < outWidth - 3; ++x) {
        ASSERT_EQ(shown(x, 0), 15) << where << ": the top side, column " << x;
        ASSERT_EQ(shown(x, outHeight - 1), 15) << where << ": the bottom side, column " << x;
      }
      // Inside, a pixel more in from every side: the black field, whatever the band rounds to.
      for (int y = inset; y < outHeight - 3; ++y) {
        for (int x = 3; x < outWidth - 3; ++x) ASSERT_EQ(shown(x, y), 0) << where << ": inside at " << x << "," << y;
      }
    }
  }
}

// The aspect is a cell's height divided by its width, so 50 rows at 2.0 are as high as 100 columns
// are wide. The expected block is top, left, rows, columns, counted from 0.
struct FitCase {
  const char* name;
  int rows;
  int columns;
  double aspect;
  CellBlock expected;
};

// GoogleTest finds this overload by the argument's namespace and prints the case's name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const FitCase& testCase, std::ostream* out) { *out << testCase.name; }

class PictureFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(PictureFit, IsTheLargestCentred4By3BlockOfCells) {
  const FitCase& c = GetParam();
  EXPECT_EQ(FitPictureInTerminal(c.rows, c.columns, c.aspect), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureFit,
                         ::testing::Values(FitCase{"Exact", 50, 133, 2.0, {0, 0, 50, 133}},
                                           FitCase{"Classic80x24", 24, 80, 2.0, {0, 8, 24, 64}},
                                           FitCase{"Narrow", 60, 100, 2.0, {11, 0, 37, 99}},
                                           FitCase{"TallerCells", 40, 200, 2.5, {0, 33, 40, 133}}),
                         testing::CaseName());

// What a cell of the symbol painter shows, read back from a real terminal: the palette colour of
// each of its pixels, from the symbol (which pixels are ink) and the cell's two colours.
class SymbolReader {
 public:
  // Builds the way back from symbol to pattern by asking SymbolOf for every pattern: 4 for half
  // blocks, 64 for sextants. The reader thus checks colours and placement against the painter's
  // own symbol table, not the table itself.
  SymbolReader(SymbolShape shape, TerminalColourDepth depth) : shape_(shape), depth_(depth) {
    const unsigned patterns = 1U << (shape.across * shape.down);
    for (unsigned pattern = 0; pattern < patterns; ++pattern) {
      const std::string symbol = SymbolOf(shape, pattern);
      std::size_t at = 0;
      patternOf_[DecodeUtf8(symbol, at)] = pattern;
    }
  }
  // -1 for a pixel whose colour is no palette colour (a default colour: nothing was set).
  std::vector<int> Pixels(const testing::ShownCell& cell) const {
    const auto found = patternOf_.find(cell.character);
    const int count = shape_.across * shape_.down;
    // A character that is no symbol of this shape gives -2 for each pixel. The painter's memory
    // holds only 0 to 15, so the comparison fails, and the value tells this case from a wrong
    // colour, which gives -1.
    if (found == patternOf_.end()) return std::vector<int>(static_cast<std::size_t>(count), -2);
    std::vector<int> pixels;
    for (int i = 0; i < count; ++i) {
      // Bit i is pixel i, counted left to right and then down. In a sextant, pattern 5 sets bits 0
      // and 2: the left pixels of the top and middle rows.
      const bool ink = (found->second >> i & 1U) != 0;
      // Bold brightens only the foreground, so the background is looked up without it.
      pixels.push_back(ink ? PaletteIndex(cell.foreground, cell.bold) : PaletteIndex(cell.background, false));
    }
    return pixels;
  }

 private:
  // Decodes one character and moves `at` past it; the text must be valid UTF-8, as nothing is
  // checked. The length is the number of bytes after the lead, and it also sets the lead's mask.
  // For E2 96 88 the length is 2 and the mask 0x0F, giving 2, then 0x96, then 0x2588, the full
  // block.
  static char32_t DecodeUtf8(const std::string& text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) return lead;
    const int length = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    char32_t value = lead & (0x3F >> length);
    for (int i = 0; i < length; ++i) value = value << 6 | (static_cast<unsigned char>(text[at++]) & 0x3F);
    return value;
  }
  // Turns a terminal colour back into a palette index, in the form the colour depth sends it. It
  // compares with the default VGA palette, so the display under test must keep that palette.
  int PaletteIndex(const testing::ShownColour& colour, bool bold) const {
    if (colour.isDefault) return -1;
    for (int index = 0; index < 16; ++index) {
      const auto entry = static_cast<std::size_t>(index);
      const Rgb& rgb = testing::kVgaDefaultPalette[entry];
      switch (depth_) {
        case TerminalColourDepth::kTrueColour:
          if (!colour.indexed && colour.rgb == rgb) return index;
          break;
        case TerminalColourDepth::k256:
          if (colour.indexed && colour.index == testing::kXterm256OfPalette[entry]) return index;
          break;
        case TerminalColourDepth::k16:
          // The table gives the colour among the eight basic ones, and bit 3 of the palette index
          // adds 8 for the bright half: blue, 1, is ANSI 4, and bright blue, 9, is 12.
          if (colour.indexed && colour.index == testing::kAnsiColourOfPalette[entry] + (index & 8)) return index;
          break;
        case TerminalColourDepth::k8:
          // With eight colours the number alone fits both a dark colour and its bright partner, so
          // bold has to decide between them.
          if (colour.indexed && colour.index == testing::kAnsiColourOfPalette[entry] && bold == ((index & 8) != 0)) return index;
          break;
      }
    }
    return -1;
  }

  SymbolShape shape_;
  TerminalColourDepth depth_;
  std::map<char32_t, unsigned> patternOf_;
};

struct SymbolCase {
  const char* name;
  SymbolShape shape;
  TerminalColourDepth depth;
};

void PrintTo(const SymbolCase& testCase, std::ostream* out) { *out << testCase.name; }

// Draws one picture for all painter tests and links the screen to it in two steps.
// ExpectScreenShows compares the terminal with the painter's memory, and
// KeepsEachCellsPixelsAndEveryThinLinesShape compares that memory with the sampler's output.
// Neither step alone proves that the terminal shows the picture.
class SymbolPainting : public ::testing::TestWithParam<SymbolCase> {
 protected:
  // The block starts away from the corner, so a painter that forgot the offset would fail. It ends
  // at row 51 and column 135, inside the 60x140 terminals used below.
  static constexpr CellBlock kBlock{2, 3, 50, 133};
  SymbolPainting() {
    // The mode comes first, as it sets the size and the picture that the drawing calls fill.
    // FillRect includes both corners, so 639 and 479 are the last pixels.
    display.SetMode(*FindMode(12));
    display.FillRect(0, 0, 639, 479, 15);
    display.FillRect(4, 4, 635, 21, 1);
    display.FillRect(7, 26, 633, 473, 0);
    for (int y = 150; y <= 250; ++y) display.PlotPixel(200, y, 13);
    for (int step = 0; step < 16 * 60; ++step) {  // a one-pixel ring
      const double angle = step * 3.14159265358979 / (8.0 * 60);
      display.PlotPixel(400 + static_cast<int>(std::lround(60 * std::cos(angle))), 300 + static_cast<int>(std::lround(60 * std::sin(angle))), 14);
    }
    // The second rectangle covers a corner of the first, which makes two points where green,
    // bright red and black meet. Sextant cells there can hold three colours.
    display.FillRect(500, 100, 560, 140, 2);
    display.FillRect(530, 120, 600, 160, 12);
  }
  // changedRows has one flag for each of the 480 source rows, covered one for each cell of the
  // block, row by row. The source only points at them and at the display's palette, so they must
  // live until Paint returns.
  SymbolSource Source(const std::vector<bool>* changedRows = nullptr, const std::vector<bool>* covered = nullptr) {
    return SymbolSource{display.Visible().pixels.data(), kWidth, kHeight, &display.Palette(), changedRows, covered};
  }
  // The painter's memory of each cell, 4 bits a pixel, as palette indices.
  std::vector<int> Remembered(const TerminalSymbolPainter& painter, std::size_t cell) const {
    std::vector<int> pixels;
    for (int i = 0; i < GetParam().shape.across * GetParam().shape.down; ++i) {
      // Pixel 0 sits in the lowest four bits: a cell value of 0xE1 means pixel 0 is colour 1 and
      // pixel 1 is colour 14.
      pixels.push_back(static_cast<int>(painter.Cells()[cell] >> (4 * i) & 0x0F));
    }
    return pixels;
  }
  // Every cell of the block shows what the painter says it drew, in set colours.
  void ExpectScreenShows(const testing::VirtualTerminal& screen, const TerminalSymbolPainter& painter) {
    const SymbolReader reader(GetParam().shape, GetParam().depth);
    for (int row = 0; row < kBlock.rows; ++row) {
      for (int column = 0; column < kBlock.columns; ++column) {
        const std::size_t cell = static_cast<std::size_t>(row * kBlock.columns + column);
        // The terminal is addressed from its own corner, so top and left are added; the painter's
        // memory is counted within the block. A failed assertion leaves only this helper, and the
        // calling test goes on.
        ASSERT_EQ(reader.Pixels(screen.Cell(kBlock.top + row, kBlock.left + column)), Remembered(painter, cell))
            << "cell " << row << "," << column;
      }
    }
  }
  Display display;
};

TEST_P(SymbolPainting, ShowsThePictureInSetColoursAndThenWritesOnlyWhatChanged) {
  TerminalSymbolPainter painter(GetParam().shape, GetParam().depth);
  testing::VirtualTerminal screen(60, 140);
  std::string bytes;
  painter.Paint(Source(), kBlock, bytes);
  screen.Feed(bytes);
  ExpectScreenShows(screen, painter);

  std::string again;
  // The flags are per source row, not per cell. All false promises that the pixels are the same as
  // at the last Paint.
  const std::vector<bool> unchanged(kHeight, false);
  painter.Paint(Source(&unchanged), kBlock, again);
  EXPECT_TRUE(again.empty()) << "nothing changed, nothing written";

  display.FillRect(400, 300, 420, 320, 10);
  std::vector<bool> changed(kHeight, false);
  // The end of the range is exclusive: 321 marks rows 300 to 320, the same rows FillRect has just
  // drawn.
  std::fill(changed.begin() + 300, changed.begin() + 321, true);
  std::string change;
  painter.Paint(Source(&changed), kBlock, change);
  EXPECT_FALSE(change.empty());
  // The 21x21 square touches only a few dozen of the 6650 cells at most, so the update must stay
  // far below a full paint. A painter that rewrote whole rows or the whole block would fail here.
  EXPECT_LT(change.size(), bytes.size() / 20);
  screen.Feed(change);
  ExpectScreenShows(screen, painter);

  // After the terminal is cleared, the painter's memory no longer matches it. Invalidate must
  // outweigh the row flags: they still say that nothing changed, yet every cell has to be sent
  // again or it would keep the default colours.
  painter.Invalidate();
  screen.Feed("\x1b[0m\x1b[2J");  // what the host writes before a repaint
  std::string repaint;
  painter.Paint(Source(&unchanged), kBlock, repaint);
  screen.Feed(repaint);
  ExpectScreenShows(screen, painter);
}

// A terminal made smaller (or larger) between paints: the picture drawn again at the new block of
// cells is the one a painter that never saw the old block draws there.
TEST_P(SymbolPainting, DrawsAResizedBlockAsAFreshPainterWould) {
  const std::vector<bool> unchanged(kHeight, false);
  const std::vector<CellBlock> blocks{{0, 0, 40, 100}, {0, 0, 29, 70}, {1, 2, 35, 90}, {0, 0, 29, 70}};
  TerminalSymbolPainter painter(GetParam().shape, GetParam().depth);
  std::string ignored;
  for (const CellBlock& block : blocks) {
    painter.Invalidate();
    std::string bytes;
    painter.Paint(Source(&unchanged), block, bytes);
    TerminalSymbolPainter fresh(GetParam().shape, GetParam().depth);
    std::string freshBytes;
    fresh.Paint(Source(), block, freshBytes);
    ASSERT_EQ(painter.Cells(), fresh.Cells()) << "after a paint at " << block.rows << "x" << block.columns;
  }
}

// Each cell shows its pixels exactly where they hold two colours or fewer; with more, every pixel
// other than the cell's ground is ink, so a thin line keeps its shape (in the ink's colour).
TEST_P(SymbolPainting, KeepsEachCellsPixelsAndEveryThinLinesShape) {
  const SymbolShape shape = GetParam().shape;
  TerminalSymbolPainter painter(shape, GetParam().depth);
  std::string bytes;
  painter.Paint(Source(), kBlock, bytes);
  ThinLineSampler sampler;
  Picture samples;
  // Samples at the painter's own resolution, 133x100 for half blocks and 266x150 for sextants, so
  // each sample stands for one pixel of a cell.
  sampler.Sample(display.Visible().pixels.data(), kWidth, kHeight, kBlock.columns * shape.across, kBlock.rows * shape.down, samples);
  int reduced = 0;
  for (int row = 0; row < kBlock.rows; ++row) {
    for (int column = 0; column < kBlock.columns; ++column) {
      std::vector<int> own;
      for (int y = 0; y < shape.down; ++y) {
        for (int x = 0; x < shape.across; ++x) {
          // Gathers a cell's samples in the order of the pattern bits. For sextants, row 1, column
          // 2, y = 1, x = 1 is sample (3 + 1) * 266 + 4 + 1 = 1069.
          own.push_back(samples[static_cast<std::size_t>((row * shape.down + y) * kBlock.columns * shape.across + column * shape.across + x)]);
        }
      }
      const std::vector<int> shown = Remembered(painter, static_cast<std::size_t>(row * kBlock.columns + column));
      const std::set<int> colours(own.begin(), own.end());
      if (colours.size() <= 2) {
        ASSERT_EQ(shown, own) << "cell " << row << "," << column;
        continue;
      }
      ++reduced;
      // One of the two colours shown is the ground: exactly where it shows, the cell had it.
      const std::set<int> two(shown.begin(), shown.end());
      ASSERT_EQ(two.size(), 2U) << "cell " << row << "," << column;
      bool groundFound = false;
      for (const int ground : two) {
        bool exact = true;
        // A colour is the ground if it shows in exactly the places where the samples have it. With
        // samples 0 2 12 0 2 0 shown as 0 12 12 0 12 0, colour 0 passes, while 12 fails because it
        // also stands where the samples have 2.
        for (std::size_t i = 0; i < own.size(); ++i) exact = exact && (own[i] == ground) == (shown[i] == ground);
        groundFound = groundFound || exact;
      }
      EXPECT_TRUE(groundFound) << "cell " << row << "," << column;
    }
  }
  // A half-block cell has just two pixels and so never more than two colours. For sextants the
  // count proves that the branch for reduced cells really ran.
  if (shape == kSextantShape) {
    EXPECT_GT(reduced, 0) << "the picture has cells of three colours";
  }
}

// Text over the picture: the cells something else shows are neither written nor remembered.
TEST_P(SymbolPainting, LeavesCoveredCellsAlone) {
  TerminalSymbolPainter painter(GetParam().shape, GetParam().depth);
  std::vector<bool> covered(static_cast<std::size_t>(kBlock.rows * kBlock.columns), false);
  for (int column = 10; column < 20; ++column) covered[static_cast<std::size_t>(5 * kBlock.columns + column)] = true;
  testing::VirtualTerminal screen(60, 140);
  // Cursor positions count from 1: row 2 + 5 + 1 = 8 and column 3 + 10 + 1 = 14.
  screen.Feed("\x1b[8;14HXXXXXXXXXX");  // row 5 of the block, columns 10 to 19
  std::string bytes;
  painter.Paint(Source(nullptr, &covered), kBlock, bytes);
  screen.Feed(bytes);
  // Counts over the whole terminal row, including the columns beside the block. X is no block
  // symbol, so each one counted is text that the painter left alone.
  const auto xs = [&] {
    int count = 0;
    for (int column = 0; column < screen.Columns(); ++column) count += screen.Cell(kBlock.top + 5, column).character == U'X' ? 1 : 0;
    return count;
  };
  EXPECT_EQ(xs(), 10);
  const std::vector<bool> none(covered.size(), false);
  const std::vector<bool> unchanged(kHeight, false);
  std::string uncovered;
  // No source row has changed, so the ten cells are drawn only because the painter did not
  // remember them while they were covered. Had it stored their colours, it would skip them and the
  // text would stay.
  painter.Paint(Source(&unchanged, &none), kBlock, uncovered);
  screen.Feed(uncovered);
  EXPECT_EQ(xs(), 0) << "drawn again once uncovered";
  ExpectScreenShows(screen, painter);
}

constexpr auto kTrue = TerminalColourDepth::kTrueColour;

INSTANTIATE_TEST_SUITE_P(
    Cases, SymbolPainting,
    ::testing::Values(SymbolCase{"HalfBlocksTrueColour", kHalfBlockShape, kTrue},
                      SymbolCase{"HalfBlocks256", kHalfBlockShape, TerminalColourDepth::k256},
                      SymbolCase{"HalfBlocks16", kHalfBlockShape, TerminalColourDepth::k16},
                      SymbolCase{"SextantsTrueColour", kSextantShape, kTrue},
                      SymbolCase{"Sextants256", kSextantShape, TerminalColourDepth::k256},
                      SymbolCase{"Sextants16", kSextantShape, TerminalColourDepth::k16}),
    testing::CaseName());

// A cell of one colour is a blank in that colour, never a full block over another background
// (whose edges would show through where the font's block does not fill the cell).
TEST(SymbolPaintingTest, NeverSendsAFullBlockOverAnotherBackground) {
  for (const SymbolShape shape : {kHalfBlockShape, kSextantShape}) {
    Display display;
    display.SetMode(*FindMode(12));
    // Stripes 8 pixels wide go through all 16 colours, with gaps of 8 between them. A cell is
    // about 4.8 pixels wide, so some lie wholly in a stripe, such as column 10 with pixels 48 to
    // 51, and others cross an edge.
    for (int x = 0; x < kWidth; x += 16) display.FillRect(x, 0, x + 7, 479, static_cast<std::uint8_t>(x / 16 % 16));
    TerminalSymbolPainter painter(shape, kTrue);
    testing::VirtualTerminal screen(50, 133);
    std::string bytes;
    painter.Paint(SymbolSource{display.Visible().pixels.data(), kWidth, kHeight, &display.Palette(), nullptr, nullptr},
                  CellBlock{0, 0, 50, 133}, bytes);
    screen.Feed(bytes);
    for (int row = 0; row < 50; ++row) {
      for (int column = 0; column < 133; ++column) {
        const testing::ShownCell cell = screen.Cell(row, column);
        ASSERT_FALSE(cell.background.isDefault) << row << "," << column << ": the background is the cell's own";
        // A full block is accepted only if both colours are equal, for then a gap around the glyph
        // cannot be seen.
        if (cell.character == U'\u2588') {
          ASSERT_EQ(cell.foreground, cell.background) << row << "," << column;
        }
      }
    }
  }
}

// With 8 colours a bright colour is a bold foreground: a cell of one bright colour is a full
// block in it over its dark half, and a bright colour beside a dark one is the ink.
TEST(SymbolPaintingTest, InEightColoursKeepsBrightColoursInTheInk) {
  Display display;
  display.SetMode(*FindMode(12));
  display.FillRect(0, 0, 319, 479, 14);  // yellow
  display.FillRect(320, 0, 639, 479, 1);  // blue
  display.FillRect(0, 240, 639, 479, 0);
  for (int x = 0; x < 320; x += 2) display.FillRect(x, 240, x, 479, 12);  // every other column bright red
  TerminalSymbolPainter painter(kHalfBlockShape, TerminalColourDepth::k8);
  // 24 rows of 64 columns make each cell exactly 10x20 pixels, so cell (3, 3) lies wholly in the
  // yellow part and cell (3, 50), from x = 500, wholly in the blue.
  testing::VirtualTerminal screen(24, 64);
  std::string bytes;
  painter.Paint(SymbolSource{display.Visible().pixels.data(), kWidth, kHeight, &display.Palette(), nullptr, nullptr},
                CellBlock{0, 0, 24, 64}, bytes);
  screen.Feed(bytes);
  const testing::ShownCell yellow = screen.Cell(3, 3);
  // A blank could show only the background, which has no bright form here. The block in bold 3
  // gives the bright yellow, and the same 3 behind it keeps any gap close in colour.
  EXPECT_EQ(yellow.character, U'\u2588');
  EXPECT_TRUE(yellow.bold);
  EXPECT_EQ(yellow.foreground, testing::IndexedColour(3));
  EXPECT_EQ(yellow.background, testing::IndexedColour(3));
  const testing::ShownCell blue = screen.Cell(3, 50);
  // Blue is a dark colour that the background can show by itself, so a blank is enough.
  EXPECT_EQ(blue.character, U' ');
  EXPECT_EQ(blue.background, testing::IndexedColour(4));
}

TEST(TerminalGraphicsSettingTest, NamesTheWayToDrawAndRejectsOthers) {
  EXPECT_EQ(ParseTerminalGraphics("auto"), TerminalGraphics::kAuto);
  EXPECT_EQ(ParseTerminalGraphics("blocks"), TerminalGraphics::kBlocks);
  EXPECT_EQ(ParseTerminalGraphics("sextants"), TerminalGraphics::kSextants);
  EXPECT_EQ(ParseTerminalGraphics("sixel"), TerminalGraphics::kSixel);
  EXPECT_EQ(ParseTerminalGraphics("kitty"), TerminalGraphics::kKitty);
  // Names are matched with their case, and an unknown one throws instead of falling back to auto.
  EXPECT_THROW(ParseTerminalGraphics("Blocks"), SettingError);
  EXPECT_THROW(ParseTerminalGraphics(""), SettingError);
  // The settings come through a lookup function, so the test gives its own answers and does not
  // touch the process environment. Every other name is reported as unset.
  const Settings settings = ReadSettings([](const std::string& name) -> std::optional<std::string> {
    if (name == "VELMO_TERMINAL_GRAPHICS") return "blocks";
    return std::nullopt;
  });
  EXPECT_EQ(settings.terminalGraphics, TerminalGraphics::kBlocks);
}

}  // namespace
}  // namespace velmo
