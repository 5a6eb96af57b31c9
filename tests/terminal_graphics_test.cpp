// Graphics modes in the terminal: the thin-line-keeping sampler, the 4:3 block of cells, and the
// half-block painter's bytes applied to a model terminal (exact colours, only changed cells).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <set>

#include "display/display.h"
#include "errors.h"
#include "hosts/terminal/block_painter.h"
#include "hosts/terminal/colours.h"
#include "hosts/terminal/graphics_layout.h"
#include "hosts/terminal/graphics_sampler.h"
#include "display/modes.h"
#include "settings.h"
#include "terminal_screen_model.h"
#include "test_support.h"

namespace velmo {
namespace {

// Checks how a 640x480 page is drawn with terminal cells, each showing two pixels one above the
// other. Two tests shrink hand-drawn pictures with the sampler alone, and a table of cases checks
// where the picture is placed in the terminal. The painter tests draw on a Display, paint it to a
// byte string, apply that to a model screen and compare each half cell with a fresh run of the
// same sampler. They therefore hold the painter to the sampler's output, not to the source pixels.
// The last test covers the setting that names the drawing method.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kOutWidth = 133;   // a 133x50-cell picture: 133x100 half-cells
constexpr int kOutHeight = 100;

using Picture = std::vector<std::uint8_t>;

// Parentheses give a size and a fill value here; braces would ask for a list of two elements.
Picture Filled(std::uint8_t colour) { return Picture(kWidth * kHeight, colour); }
// Points outside the picture are dropped, so a shape may run over the edges without writing out of
// bounds.
void Plot(Picture& picture, int x, int y, std::uint8_t colour) {
  if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) picture[static_cast<std::size_t>(y * kWidth + x)] = colour;
}
// A full turn takes 16 * radius steps of pi / 8, about 0.39 of a pixel, along the circle, so the
// rounded points leave no gap.
void Ring(Picture& picture, int cx, int cy, int radius, std::uint8_t colour) {
  for (int step = 0; step < 16 * radius; ++step) {
    const double angle = step * 3.14159265358979 / (8.0 * radius);
    Plot(picture, cx + static_cast<int>(std::lround(radius * std::cos(angle))),
         cy + static_cast<int>(std::lround(radius * std::sin(angle))), colour);
  }
}
// The output pixel whose area holds source pixel (x, y).
std::size_t OutputOf(int x, int y) {
  // Column ox ends before source column (ox + 1) * 640 / 133, rounded down. For x = 300 the ends
  // 298 and 303 give ox = 62. x must be below 640, where the last column ends.
  int ox = 0;
  while (static_cast<long>(ox + 1) * kWidth / kOutWidth <= x) ++ox;
  // Rows round the same way: y = 201 falls in row 42, whose start of 201.6 is cut down to 201.
  int oy = 0;
  while (static_cast<long>(oy + 1) * kHeight / kOutHeight <= y) ++oy;
  return static_cast<std::size_t>(oy * kOutWidth + ox);
}

Picture Sample(const Picture& picture) {
  ThinLineSampler sampler;
  Picture out;
  sampler.Sample(picture.data(), kWidth, kHeight, kOutWidth, kOutHeight, out);
  return out;
}

// Every output pixel touched by a thin shape shows the shape's colour: nothing of it vanishes
// or fades, at about a fifth of the resolution.
TEST(ThinLineSamplerTest, KeepsEveryPixelOfAOnePixelRingAndLine) {
  struct Case {
    const char* name;
    std::uint8_t ground;
    std::function<void(Picture&)> draw;
    std::uint8_t colour;
  };
  // An output pixel covers nearly five by five source pixels, so taking one source pixel for each
  // would lose parts of these shapes. The dark line on white fails a sampler that simply prefers
  // the brighter colour.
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
        if (picture[static_cast<std::size_t>(y * kWidth + x)] != c.colour) continue;
        ASSERT_EQ(out[OutputOf(x, y)], c.colour) << c.name << ": source pixel (" << x << ", " << y << ")";
      }
    }
    // The match is exact: a third index would mean blended or invented colours, and a missing
    // ground would mean the shape swallowed the picture.
    const std::set<std::uint8_t> shown(out.begin(), out.end());
    EXPECT_EQ(shown, (std::set<std::uint8_t>{c.ground, c.colour})) << c.name;
  }
}

TEST(ThinLineSamplerTest, KeepsPlainRegionsAndMovesAnEdgeByAtMostOneOutputPixel) {
  Picture picture = Filled(1);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 300; x < kWidth; ++x) Plot(picture, x, y, 4);
  }
  const Picture out = Sample(picture);
  // Row 0 adds nothing to the index, so this is the column itself, 62.
  const int edge = static_cast<int>(OutputOf(300, 0));  // the output column holding the edge
  for (int oy = 0; oy < kOutHeight; ++oy) {
    for (int ox = 0; ox < kOutWidth; ++ox) {
      const std::uint8_t shown = out[static_cast<std::size_t>(oy * kOutWidth + ox)];
      // Columns 61 to 63 go unchecked, since the edge may land on either side; up to 60 must be
      // plain 1, from 64 plain 4.
      if (ox < edge - 1) {
        EXPECT_EQ(shown, 1) << ox << "," << oy;
      } else if (ox > edge + 1) {
        EXPECT_EQ(shown, 4) << ox << "," << oy;
      }
    }
  }
}

// The aspect is a cell's height over its width, so a 4:3 picture needs rows * aspect * 4 / 3
// columns.
struct FitCase {
  const char* name;
  int rows;
  int columns;
  double aspect;
  CellBlock expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in FitCase's namespace.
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

class BlockPainterTest : public ::testing::Test {
 protected:
  // Rows 2 to 51 and columns 3 to 135 fit the 60 by 140 model screens, and the offset catches a
  // painter that ignores top or left.
  static constexpr CellBlock kBlock{2, 3, 50, 133};
  // SampleVisible passes 640 by 480 with the raw pixels, so the mode set here must have a page of
  // that size.
  BlockPainterTest() { display.SetMode(*FindMode(12)); }

  // What each cell's halves must show: the sampler's output for the visible page.
  void ExpectScreenShowsPage(const testing::vt::TerminalScreenModel& screen,
                             const std::function<testing::vt::TerminalColour(std::uint8_t)>& colourOf) {
    const Picture out = SampleVisible();
    for (int row = 0; row < kBlock.rows; ++row) {
      for (int column = 0; column < kBlock.columns; ++column) {
        for (const bool upper : {true, false}) {
          // Half rows count two to a cell: the lower half of cell row 3 is sampled row 7.
          const std::uint8_t index = out[static_cast<std::size_t>((2 * row + (upper ? 0 : 1)) * kBlock.columns + column)];
          // A failed ASSERT leaves only this helper, so the calling test carries on after the
          // first wrong cell.
          ASSERT_EQ(screen.HalfColour(kBlock.top + row, kBlock.left + column, upper), colourOf(index))
              << "cell " << row << "," << column << (upper ? " upper" : " lower");
        }
      }
    }
  }
  Picture SampleVisible() {
    ThinLineSampler sampler;
    Picture out;
    sampler.Sample(display.Visible().pixels.data(), kWidth, kHeight, kBlock.columns, kBlock.rows * 2, out);
    return out;
  }
  Display display;
  VisiblePicture picture;
};

TEST_F(BlockPainterTest, ShowsThePageInExactColoursAndThenWritesOnlyWhatChanged) {
  display.FillRect(0, 0, 639, 479, 15);
  display.FillRect(4, 4, 635, 21, 1);
  display.FillRect(7, 26, 633, 473, 0);
  for (int y = 150; y <= 250; ++y) display.PlotPixel(200, y, 13);
  TerminalBlockPainter painter(TerminalColourDepth::kTrueColour);
  testing::vt::TerminalScreenModel screen(60, 140);
  std::string bytes;
  painter.Paint(testing::PictureOf(picture, display), kBlock, bytes);
  screen.Apply(bytes);
  ExpectScreenShowsPage(screen, [&](std::uint8_t index) { return testing::vt::Direct(display.Palette()[index]); });

  std::string again;
  // The same painter has to be used again, since the empty result depends on what it remembers of
  // the first paint.
  painter.Paint(testing::PictureOf(picture, display), kBlock, again);
  EXPECT_TRUE(again.empty()) << "nothing changed, nothing written";

  display.FillRect(400, 300, 420, 320, 10);
  std::string change;
  painter.Paint(testing::PictureOf(picture, display), kBlock, change);
  EXPECT_FALSE(change.empty());
  // The square touches 5 columns and 3 rows of cells, about 15 of 6650, so a twentieth leaves
  // ample room for cursor moves and colour codes.
  EXPECT_LT(change.size(), bytes.size() / 20);
  // Applied over the earlier state, so a changed cell the painter left out would still show its
  // old colour and fail.
  screen.Apply(change);
  ExpectScreenShowsPage(screen, [&](std::uint8_t index) { return testing::vt::Direct(display.Palette()[index]); });
}

TEST_F(BlockPainterTest, BelowTrueColourUsesTheNearestOfThe256Colours) {
  for (int colour = 0; colour < 16; ++colour) display.FillRect(colour * 40, 0, colour * 40 + 39, 479, static_cast<std::uint8_t>(colour));
  // The 16-colour depth is held to the same 256-colour answer. Each depth gets a new painter and
  // screen, so neither inherits cells already drawn.
  for (const TerminalColourDepth depth : {TerminalColourDepth::k256, TerminalColourDepth::k16}) {
    TerminalBlockPainter painter(depth);
    testing::vt::TerminalScreenModel screen(60, 140);
    std::string bytes;
    painter.Paint(testing::PictureOf(picture, display), kBlock, bytes);
    screen.Apply(bytes);
    ExpectScreenShowsPage(screen, [&](std::uint8_t index) { return testing::vt::Indexed(Nearest256(display.Palette()[index])); });
  }
}

TEST_F(BlockPainterTest, AfterInvalidateRepaintsEverythingFromUnknownColours) {
  display.FillRect(100, 100, 300, 200, 2);
  TerminalBlockPainter painter(TerminalColourDepth::kTrueColour);
  std::string first;
  // These bytes never reach the screen below, so it can match only if the later paint sends the
  // rectangle again.
  painter.Paint(testing::PictureOf(picture, display), kBlock, first);
  painter.Invalidate();
  testing::vt::TerminalScreenModel screen(60, 140);
  screen.Apply("\x1b[0m\x1b[2J");  // what the host writes before a repaint
  std::string repaint;
  painter.Paint(testing::PictureOf(picture, display), kBlock, repaint);
  screen.Apply(repaint);
  ExpectScreenShowsPage(screen, [&](std::uint8_t index) { return testing::vt::Direct(display.Palette()[index]); });
}

TEST(TerminalGraphicsSettingTest, NamesTheWayToDrawAndRejectsOthers) {
  EXPECT_EQ(ParseTerminalGraphics("auto"), TerminalGraphics::kAuto);
  EXPECT_EQ(ParseTerminalGraphics("blocks"), TerminalGraphics::kBlocks);
  EXPECT_EQ(ParseTerminalGraphics("sixel"), TerminalGraphics::kSixel);
  EXPECT_EQ(ParseTerminalGraphics("kitty"), TerminalGraphics::kKitty);
  // Names match by exact case, and an empty one is an error, not a silent auto.
  EXPECT_THROW(ParseTerminalGraphics("Blocks"), SettingError);
  EXPECT_THROW(ParseTerminalGraphics(""), SettingError);
  const Settings settings = ReadSettings([](const std::string& name) -> std::optional<std::string> {
    if (name == "VELMO_TERMINAL_GRAPHICS") return "blocks";
    return std::nullopt;
  });
  EXPECT_EQ(settings.terminalGraphics, TerminalGraphics::kBlocks);
}

}  // namespace
}  // namespace velmo
