// Sharp scaling onto the window: the 4:3 fit, the whole factor, and what each output pixel shows
// (crisp copies inside source pixels, blends only on the edges between them).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include "hosts/window/scaling.h"
#include "test_support.h"

namespace velmo {
namespace {

struct FitCase {
  const char* name;
  int width;
  int height;
  PixelRect expected;
};

void PrintTo(const FitCase& testCase, std::ostream* out) { *out << testCase.name; }

class FourByThreeFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(FourByThreeFit, CentresTheLargest4By3Rectangle) {
  const PixelRect rect = FitFourByThree(GetParam().width, GetParam().height);
  EXPECT_EQ(rect.x, GetParam().expected.x);
  EXPECT_EQ(rect.y, GetParam().expected.y);
  EXPECT_EQ(rect.width, GetParam().expected.width);
  EXPECT_EQ(rect.height, GetParam().expected.height);
}

INSTANTIATE_TEST_SUITE_P(Cases, FourByThreeFit,
                         ::testing::Values(FitCase{"Exact", 1280, 960, {0, 0, 1280, 960}},
                                           FitCase{"Wide", 1920, 1080, {240, 0, 1440, 1080}},
                                           FitCase{"Tall", 800, 1000, {0, 200, 800, 600}},
                                           FitCase{"OddWide", 1001, 600, {100, 0, 800, 600}}),
                         testing::CaseName());

TEST(WholeFactorTest, IsTheLargestMultipleOf640x480ThatFits) {
  EXPECT_EQ(WholeFactorWithin(1280, 1024), 2);
  EXPECT_EQ(WholeFactorWithin(1920, 1080), 2);
  EXPECT_EQ(WholeFactorWithin(2560, 1440), 3);
  EXPECT_EQ(WholeFactorWithin(3840, 2160), 4);
  EXPECT_EQ(WholeFactorWithin(1279, 959), 1);
  EXPECT_EQ(WholeFactorWithin(300, 200), 1);  // never below 1
}

TEST(SharpAxisMapTest, AWholeFactorIsPureNearestNeighbour) {
  const std::vector<AxisSample> map = SharpAxisMap(640, 1280);
  ASSERT_EQ(map.size(), 1280U);
  for (int o = 0; o < 1280; ++o) {
    EXPECT_EQ(map[static_cast<std::size_t>(o)].first, o / 2) << o;
    EXPECT_EQ(map[static_cast<std::size_t>(o)].weight, 0U) << o;
  }
}

struct AxisCase {
  const char* name;
  int source;
  int output;
};

void PrintTo(const AxisCase& testCase, std::ostream* out) { *out << testCase.name; }

class SharpAxisMapProperties : public ::testing::TestWithParam<AxisCase> {};

// Every source pixel shows; the map runs in order; blending happens only between neighbours,
// at most once per source edge (so the rest of every source pixel is a crisp copy).
TEST_P(SharpAxisMapProperties, KeepsPixelsCrispAndBlendsOnlyTheirEdges) {
  const auto [name, source, output] = GetParam();
  const std::vector<AxisSample> map = SharpAxisMap(source, output);
  std::vector<int> shown(static_cast<std::size_t>(source), 0);
  int blends = 0;
  for (std::size_t o = 0; o < map.size(); ++o) {
    const AxisSample& sample = map[o];
    ASSERT_GE(sample.first, 0);
    ASSERT_LT(sample.second, source);
    if (o > 0) {
      EXPECT_GE(sample.first, map[o - 1].first);
    }
    if (sample.weight == 0) {
      EXPECT_EQ(sample.first, sample.second);
      ++shown[static_cast<std::size_t>(sample.first)];
    } else {
      EXPECT_EQ(sample.second, sample.first + 1);
      EXPECT_LT(sample.weight, 256U);
      ++blends;
    }
  }
  if (output >= 2 * source) {
    for (int s = 0; s < source; ++s) EXPECT_GT(shown[static_cast<std::size_t>(s)], 0) << "source pixel " << s;
  }
  EXPECT_LE(blends, source - 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, SharpAxisMapProperties,
                         ::testing::Values(AxisCase{"TextRowsAt960", 400, 960}, AxisCase{"Mode9RowsAt960", 350, 960},
                                           AxisCase{"Mode12At1080", 480, 1080}, AxisCase{"WidthAt1440", 640, 1440},
                                           AxisCase{"BelowTwice", 480, 700}, AxisCase{"TextWidthAt1280", 720, 1280},
                                           AxisCase{"TextWidthAt1440", 720, 1440},
                                           AxisCase{"TextWidthInTheSmallestWindow", 720, 640}),
                         testing::CaseName());

// The text mode's 720 columns at twice the size are pure doubling; in the smallest window's 640
// they blend neighbours, but every column keeps its share (at least 4/9 of an output pixel, the
// least a column split evenly between two outputs of 9/8 columns each gets) and none is dropped.
TEST(SharpAxisMapTest, TheTextWidthDoublesAt1440AndLosesNoColumnAt640) {
  const std::vector<AxisSample> doubled = SharpAxisMap(720, 1440);
  for (int o = 0; o < 1440; ++o) {
    EXPECT_EQ(doubled[static_cast<std::size_t>(o)].first, o / 2) << o;
    EXPECT_EQ(doubled[static_cast<std::size_t>(o)].weight, 0U) << o;
  }
  const std::vector<AxisSample> shrunk = SharpAxisMap(720, 640);
  std::vector<std::uint32_t> share(720, 0);
  for (const AxisSample& sample : shrunk) {
    share[static_cast<std::size_t>(sample.first)] += 256 - sample.weight;
    if (sample.weight > 0) share[static_cast<std::size_t>(sample.second)] += sample.weight;
  }
  for (int s = 0; s < 720; ++s) EXPECT_GE(share[static_cast<std::size_t>(s)], 256U * 4 / 9 - 1) << "column " << s;
}

TEST(BlendPixelsTest, MixesEveryChannelByTheWeight) {
  EXPECT_EQ(BlendPixels(0x00000000U, 0x00FF8040U, 0), 0x00000000U);
  EXPECT_EQ(BlendPixels(0x00000000U, 0x00FF8040U, 256), 0x00FF8040U);
  EXPECT_EQ(BlendPixels(0xFF000000U, 0x00FF8040U, 128), 0x7F7F4020U);
}

// A 2x2 picture, colours 1 2 / 3 12, onto a 4:3 drawable with bars.
TEST(SharpScalerTest, WritesTheScaledPictureIntoItsRectangleOnly) {
  IndexedImage image{2, 2, {1, 2, 3, 12}};
  std::array<std::uint32_t, 16> colours{};
  for (std::uint32_t i = 0; i < 16; ++i) colours[i] = 0x10101U * i;
  SharpScaler scaler;
  scaler.Configure(2, 2, PixelRect{1, 0, 4, 4});
  std::vector<std::uint32_t> target(6 * 4, 0xDEADU);
  scaler.WriteRows(image, colours, {0, 4}, target.data(), 6);
  const std::vector<std::uint32_t> expected{
      0xDEADU, colours[1], colours[1], colours[2], colours[2], 0xDEADU,
      0xDEADU, colours[1], colours[1], colours[2], colours[2], 0xDEADU,
      0xDEADU, colours[3], colours[3], colours[12], colours[12], 0xDEADU,
      0xDEADU, colours[3], colours[3], colours[12], colours[12], 0xDEADU,
  };
  EXPECT_EQ(target, expected);
}

// 2x2 onto 3x3: the middle column and the middle row each straddle two source pixels half and
// half. Colours 0 (black) and 0xFF8040 mixed by halves give 0x7F4020; that with 0xFF8040, 0xBF6030.
TEST(SharpScalerTest, BlendsTheRowsAndColumnsThatStraddleTwoSourcePixels) {
  IndexedImage image{2, 2, {1, 2, 3, 3}};
  std::array<std::uint32_t, 16> colours{};
  colours[1] = 0x000000U;
  colours[2] = 0xFF8040U;
  colours[3] = 0xFF8040U;
  SharpScaler scaler;
  scaler.Configure(2, 2, PixelRect{0, 1, 3, 3});
  std::vector<std::uint32_t> target(3 * 5, 0xDEADU);
  scaler.WriteRows(image, colours, {0, 3}, target.data(), 3);
  const std::vector<std::uint32_t> expected{
      0xDEADU,   0xDEADU,   0xDEADU,
      0x000000U, 0x7F4020U, 0xFF8040U,
      0x7F4020U, 0xBF6030U, 0xFF8040U,
      0xFF8040U, 0xFF8040U, 0xFF8040U,
      0xDEADU,   0xDEADU,   0xDEADU,
  };
  EXPECT_EQ(target, expected);
}

// Rows written in pieces, as changed spans that meet are, the pieces starting inside a source
// row's run of output rows or at a row that straddles two: every row comes out as in one pass
// (whose values the tests above hold).
TEST(SharpScalerTest, WritesRowsInPiecesAsInOnePass) {
  IndexedImage image{3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}};
  std::array<std::uint32_t, 16> colours{};
  for (std::uint32_t i = 0; i < 16; ++i) colours[i] = 0x0F0B07U * i;
  for (const PixelRect output : {PixelRect{0, 0, 9, 9}, PixelRect{0, 0, 7, 7}, PixelRect{0, 0, 8, 5}}) {
    SharpScaler scaler;
    scaler.Configure(3, 3, output);
    std::vector<std::uint32_t> whole(static_cast<std::size_t>(output.width * output.height), 0);
    scaler.WriteRows(image, colours, {0, output.height}, whole.data(), output.width);
    for (int split = 1; split < output.height; ++split) {
      std::vector<std::uint32_t> pieces(whole.size(), 0);
      scaler.WriteRows(image, colours, {0, split}, pieces.data(), output.width);
      scaler.WriteRows(image, colours, {split, split + 1}, pieces.data(), output.width);
      scaler.WriteRows(image, colours, {split + 1, output.height}, pieces.data(), output.width);
      EXPECT_EQ(pieces, whole) << output.width << "x" << output.height << " split at row " << split;
      // Rows from `split` on written again over junk, the rows above showing the picture.
      std::vector<std::uint32_t> again = whole;
      std::fill(again.begin() + split * output.width, again.end(), 0xDEADU);
      scaler.WriteRows(image, colours, {split, output.height}, again.data(), output.width, true);
      EXPECT_EQ(again, whole) << output.width << "x" << output.height << " again from row " << split;
      // The same rows into a target of junk, nothing known above them.
      std::vector<std::uint32_t> alone(whole.size(), 0xDEADU);
      scaler.WriteRows(image, colours, {split, output.height}, alone.data(), output.width);
      EXPECT_TRUE(std::equal(alone.begin() + split * output.width, alone.end(), whole.begin() + split * output.width))
          << output.width << "x" << output.height << " alone from row " << split;
    }
  }
}

// A picture with what the scaler takes short cuts on: source rows repeated (a text row's blank
// lines, upright strokes) and some alike but for their last column, groups of columns of one
// colour (a cell's background) and some but for their last, two indices of the same colour, an
// index with bits above the palette's four.
IndexedImage PictureWithRunsAndRepeats(int width, int height) {
  IndexedImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), 0)};
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245U + 12345U;
    return (seed >> 16) & 0x7FFFU;
  };
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y * width);
    if (y > 0 && next() % 2 == 0) {
      std::copy(row - width, row, row);
      if (y % 5 == 0) row[width - 1] = static_cast<std::uint8_t>(row[width - 1] ^ 1);  // alike but for the last column
      continue;
    }
    for (int x = 0; x < width; x += 9) {
      const bool plain = next() % 2 == 0;
      const auto background = static_cast<std::uint8_t>(next() % 8);
      for (int i = x; i < std::min(width, x + 9); ++i) {
        row[i] = plain ? background : static_cast<std::uint8_t>(next() % 3 == 0 ? 5 + next() % 3 : background);
      }
      if (plain && x + 9 <= width && next() % 4 == 0) row[x + 8] = static_cast<std::uint8_t>(background ^ 8);  // but its last
    }
    if (y % 7 == 3) row[width / 2] = 0x35;  // shows as colour 5
  }
  return image;
}

// What an output pixel shows, worked out alone from the two axis maps: the blend across of each
// source row it draws on, then the blend of those down.
std::uint32_t ReferencePixel(const IndexedImage& image, const std::array<std::uint32_t, 16>& colours,
                             const AxisSample& across, const AxisSample& down) {
  const auto at = [&](int x, int y) {
    return colours[image.pixels[static_cast<std::size_t>(y * image.width + x)] & 0x0F];
  };
  const auto row = [&](int y) { return BlendPixels(at(across.first, y), at(across.second, y), across.weight); };
  return BlendPixels(row(down.first), row(down.second), down.weight);
}

struct ScaleCase {
  const char* name;
  int sourceWidth, sourceHeight, outputWidth, outputHeight;
};

void PrintTo(const ScaleCase& testCase, std::ostream* out) { *out << testCase.name; }

class SharpScalerAgainstTheMaps : public ::testing::TestWithParam<ScaleCase> {};

// Every pixel as the maps alone give it, in one pass and written again from inside the picture
// with the rows above known to show it; the bars around left as they were.
TEST_P(SharpScalerAgainstTheMaps, WritesEveryPixelAsTheAxisMapsGiveIt) {
  const ScaleCase& c = GetParam();
  const IndexedImage image = PictureWithRunsAndRepeats(c.sourceWidth, c.sourceHeight);
  std::array<std::uint32_t, 16> colours{};
  for (std::uint32_t i = 0; i < 16; ++i) colours[i] = 0x1F0B03U * (i + 1) + 0x40U;
  colours[6] = colours[5];
  const PixelRect output{3, 2, c.outputWidth, c.outputHeight};
  const int pitch = c.outputWidth + 5;
  const std::vector<AxisSample> across = SharpAxisMap(c.sourceWidth, c.outputWidth);
  const std::vector<AxisSample> down = SharpAxisMap(c.sourceHeight, c.outputHeight);
  std::vector<std::uint32_t> expected(static_cast<std::size_t>(pitch * (c.outputHeight + 4)), 0xDEADU);
  for (int y = 0; y < c.outputHeight; ++y) {
    for (int x = 0; x < c.outputWidth; ++x) {
      expected[static_cast<std::size_t>((output.y + y) * pitch + output.x + x)] =
          ReferencePixel(image, colours, across[static_cast<std::size_t>(x)], down[static_cast<std::size_t>(y)]);
    }
  }
  SharpScaler scaler;
  scaler.Configure(c.sourceWidth, c.sourceHeight, output);
  std::vector<std::uint32_t> target(expected.size(), 0xDEADU);
  scaler.WriteRows(image, colours, {0, c.outputHeight}, target.data(), pitch);
  ASSERT_EQ(target, expected) << "in one pass";
  for (const int split : {1, c.outputHeight / 3, c.outputHeight / 2 + 1}) {
    std::vector<std::uint32_t> again = expected;
    std::fill(again.begin() + (output.y + split) * pitch, again.end() - 2 * pitch, 0xBADU);
    scaler.WriteRows(image, colours, {split, c.outputHeight}, again.data(), pitch, true);
    for (int y = 0; y < c.outputHeight; ++y) {  // the bars' junk is the fill's, not the scaler's
      std::fill_n(again.begin() + (output.y + y) * pitch + output.x + c.outputWidth, pitch - output.x - c.outputWidth, 0xDEADU);
      std::fill_n(again.begin() + (output.y + y) * pitch, output.x, 0xDEADU);
    }
    EXPECT_EQ(again, expected) << "again from output row " << split;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SharpScalerAgainstTheMaps,
                         ::testing::Values(ScaleCase{"TextModeAt1280x960", 720, 400, 1280, 960},
                                           ScaleCase{"TextModeInTheSmallestWindow", 720, 400, 640, 480},
                                           ScaleCase{"GraphicsAt1440x1080", 640, 480, 1440, 1080},
                                           ScaleCase{"TextModeAtAnOddWidth", 720, 350, 1001, 751},
                                           ScaleCase{"TextModeAt1440", 720, 400, 1440, 1080}),
                         testing::CaseName());

TEST(SharpScalerTest, MapsChangedSourceRowsToTheOutputRowsShowingThem) {
  SharpScaler scaler;
  scaler.Configure(640, 400, PixelRect{0, 0, 1280, 960});
  EXPECT_EQ(scaler.OutputRowsFor({0, 400}).first, 0);
  EXPECT_EQ(scaler.OutputRowsFor({0, 400}).end, 960);
  const RowSpan row13 = scaler.OutputRowsFor({192, 208});  // text row 13 of 25
  EXPECT_LE(row13.first, 192 * 960 / 400);
  EXPECT_GE(row13.end, 208 * 960 / 400);
  EXPECT_LE(row13.end - row13.first, 16 * 960 / 400 + 2);
}

}  // namespace
}  // namespace velmo
