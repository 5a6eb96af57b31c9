// The recording's pictures: every mode stretched to 720x540 by whole rows and columns, and frame
// patches that turn the frame before into the next one.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "recording/frame_canvas.h"
#include "test_support.h"

namespace velmo {
namespace {

IndexedImage Filled(int width, int height, std::uint8_t colour) {
  return IndexedImage{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), colour)};
}

void Set(IndexedImage& image, int x, int y, std::uint8_t colour) {
  image.pixels[static_cast<std::size_t>(y * image.width + x)] = colour;
}

struct StretchCase {
  std::string name;
  int sourceWidth = 0;
  int sourceHeight = 0;
  int shortestRun = 0;  // output rows per source row, at least and at most
  int longestRun = 0;
  int shortestColumnRun = 0;  // output columns per source column, likewise
  int longestColumnRun = 0;
};

void PrintTo(const StretchCase& testCase, std::ostream* out) { *out << testCase.name; }

class StretchTest : public ::testing::TestWithParam<StretchCase> {};

// Checks that `at(0..outputs)` shows every source value 0..sources-1 in order, each in a run of
// `shortest` to `longest` outputs.
template <typename At>
void ExpectRunsInOrder(int outputs, int sources, int shortest, int longest, At at, const char* what) {
  int source = 0;
  int run = 0;
  for (int o = 0; o < outputs; ++o) {
    if (at(o) != source % 256) {
      EXPECT_GE(run, shortest) << what << " " << source;
      EXPECT_LE(run, longest) << what << " " << source;
      ++source;
      run = 0;
      ASSERT_EQ(at(o), source % 256) << "output " << o << " skips or repeats source " << what;
    }
    ++run;
  }
  EXPECT_EQ(source, sources - 1) << "the last output shows the last source " << what;
  EXPECT_GE(run, shortest);
}

// Each source row, in order, fills one or two whole output rows, and each source column whole
// output columns: no row or column lost, none reordered.
TEST_P(StretchTest, EverySourceRowAndColumnFillsWholeOutputsInOrder) {
  const StretchCase& c = GetParam();
  IndexedImage rows = Filled(c.sourceWidth, c.sourceHeight, 0);
  IndexedImage columns = Filled(c.sourceWidth, c.sourceHeight, 0);
  for (int y = 0; y < c.sourceHeight; ++y) {
    for (int x = 0; x < c.sourceWidth; ++x) {
      Set(rows, x, y, static_cast<std::uint8_t>(y % 256));
      Set(columns, x, y, static_cast<std::uint8_t>(x % 256));
    }
  }
  const IndexedImage rowFrame = StretchToFrame(rows);
  const IndexedImage columnFrame = StretchToFrame(columns);
  ASSERT_EQ(rowFrame.width, 720);
  ASSERT_EQ(rowFrame.height, 540);
  for (int y = 0; y < kFrameHeight; ++y) {
    const std::uint8_t* row = rowFrame.pixels.data() + y * kFrameWidth;
    for (int x = 1; x < kFrameWidth; ++x) ASSERT_EQ(row[x], row[0]) << "row " << y << " is one source row";
  }
  for (int y = 1; y < kFrameHeight; ++y) {
    ASSERT_EQ(std::memcmp(columnFrame.pixels.data() + y * kFrameWidth, columnFrame.pixels.data(), kFrameWidth), 0)
        << "row " << y << " has the columns of row 0";
  }
  ExpectRunsInOrder(kFrameHeight, c.sourceHeight, c.shortestRun, c.longestRun,
                    [&](int y) { return rowFrame.pixels[static_cast<std::size_t>(y * kFrameWidth)]; }, "row");
  ExpectRunsInOrder(kFrameWidth, c.sourceWidth, c.shortestColumnRun, c.longestColumnRun,
                    [&](int x) { return columnFrame.pixels[static_cast<std::size_t>(x)]; }, "column");
}

// The text mode's 720 columns stay as they are (its 9-dot cells whole); the graphics modes' 640
// become 720 with one column in eight shown twice.
INSTANTIATE_TEST_SUITE_P(Modes, StretchTest,
                         ::testing::Values(StretchCase{"Text720x400", 720, 400, 1, 2, 1, 1},
                                           StretchCase{"Mode9_640x350", 640, 350, 1, 2, 1, 2},
                                           StretchCase{"Mode12_640x480", 640, 480, 1, 2, 1, 2}),
                         testing::CaseName{});

IndexedImage Paint(IndexedImage picture, const FramePatch& patch) {
  for (int y = 0; y < patch.rect.height; ++y) {
    for (int x = 0; x < patch.rect.width; ++x) {
      const std::uint8_t pixel = patch.pixels[static_cast<std::size_t>(y * patch.rect.width + x)];
      if (patch.transparent && pixel == *patch.transparent) continue;
      Set(picture, patch.rect.left + x, patch.rect.top + y, pixel);
    }
  }
  return picture;
}

struct DiffCase {
  std::string name;
  IndexedImage previous;
  IndexedImage next;
  FrameRect rect;
  bool transparent = false;
  int codeSize = 4;  // GIF's minimum code size: 2 for colours 0..3, 3 for 0..7, else 4
};

void PrintTo(const DiffCase& testCase, std::ostream* out) { *out << testCase.name; }

DiffCase OnePixel() {
  DiffCase c{"OnePixelOpaque", Filled(16, 8, 1), Filled(16, 8, 1), {5, 3, 1, 1}, false, 4};
  Set(c.next, 5, 3, 14);
  return c;
}

// Far apart changes over a busy picture: the unchanged pixels between them go transparent.
DiffCase FarApartOverStripes() {
  DiffCase c{"FarApartOverStripesTransparent", Filled(16, 8, 0), {}, {1, 1, 13, 6}, true, 4};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) Set(c.previous, x, y, static_cast<std::uint8_t>((x + y) % 8));
  }
  c.next = c.previous;
  Set(c.next, 1, 1, 9);
  Set(c.next, 13, 6, 9);
  return c;
}

// The changed pixels take all 16 colours: no index is free to mean "unchanged".
DiffCase AllColoursChanged() {
  DiffCase c{"AllColoursChangedOpaque", Filled(16, 8, 0), Filled(16, 8, 0), {0, 2, 16, 1}, false, 4};
  for (int x = 0; x < 16; ++x) {
    Set(c.previous, x, 2, static_cast<std::uint8_t>((x + 1) % 16));
    Set(c.next, x, 2, static_cast<std::uint8_t>(x));
  }
  return c;
}

// Far apart changes to colour 2 over stripes of colours 0..3: transparent, and index 0 (no
// changed pixel's) is the transparent one, so the patch is written 2 bits a pixel.
DiffCase FewColoursTransparent() {
  DiffCase c{"FewColoursTransparentTwoBits", Filled(16, 8, 0), {}, {2, 1, 10, 5}, true, 2};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) Set(c.previous, x, y, static_cast<std::uint8_t>((x + y) % 4));
  }
  c.next = c.previous;
  Set(c.next, 2, 1, 2);  // was 3
  Set(c.next, 11, 5, 2);  // was 0
  return c;
}

// Changed pixels of colours 1 and 6 side by side: opaque (one run each either way), 3 bits.
DiffCase SevenColoursOpaque() {
  DiffCase c{"AlternatingChangesOpaqueThreeBits", Filled(16, 8, 3), Filled(16, 8, 3), {3, 2, 9, 1}, false, 3};
  for (int x = 3; x < 12; ++x) Set(c.next, x, 2, x % 2 == 0 ? 1 : 6);
  Set(c.next, 7, 2, 3);  // one unchanged pixel in the middle: still a run of its own written transparent
  return c;
}

class DiffTest : public ::testing::TestWithParam<DiffCase> {};

TEST_P(DiffTest, PatchIsTheSmallestRectangleAndTurnsPreviousIntoNext) {
  const DiffCase& c = GetParam();
  const std::optional<FramePatch> patch = DiffFrames(c.previous, c.next);
  ASSERT_TRUE(patch.has_value());
  EXPECT_EQ(patch->rect, c.rect);
  EXPECT_EQ(patch->transparent.has_value(), c.transparent);
  EXPECT_EQ(patch->codeSize, c.codeSize);
  EXPECT_EQ(patch->pixels.size(), static_cast<std::size_t>(patch->rect.width * patch->rect.height));
  EXPECT_EQ(Paint(c.previous, *patch).pixels, c.next.pixels);
}

INSTANTIATE_TEST_SUITE_P(Changes, DiffTest, ::testing::Values(OnePixel(), FarApartOverStripes(), AllColoursChanged(),
                                                           FewColoursTransparent(), SevenColoursOpaque()),
                         testing::CaseName{});

TEST(DiffFrames, SamePictureIsNoFrame) {
  EXPECT_FALSE(DiffFrames(Filled(16, 8, 3), Filled(16, 8, 3)).has_value());
}

TEST(WholeFrame, IsTheWholePictureOpaque) {
  IndexedImage picture = Filled(kFrameWidth, kFrameHeight, 1);
  Set(picture, 7, 9, 15);
  const FramePatch patch = WholeFrame(picture);
  EXPECT_EQ(patch.rect, (FrameRect{0, 0, kFrameWidth, kFrameHeight}));
  EXPECT_FALSE(patch.transparent.has_value());
  EXPECT_EQ(patch.codeSize, 4);  // colour 15
  EXPECT_EQ(patch.pixels, picture.pixels);
}

}  // namespace
}  // namespace velmo
