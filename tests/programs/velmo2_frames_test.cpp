// velmo2 from outside, through the headless host: each frame of the cycle against the banner read
// from the 8x14 font and laid on the sine wave, the wave's values, how a key ends it, and the end.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "display/fonts.h"
#include "test_support.h"

namespace velmo {
namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 350;
constexpr int kBannerWidth = 80;
constexpr int kCycleFrames = 15;

// bitmap[c][r]: what the capture reads at screen pixel (c, r) of the printed "Velmo 1999":
// the glyph bit of character c / 8 at glyph row r, column c % 8, inside the text; 0 elsewhere.
using Bitmap = std::array<std::array<int, 17>, kBannerWidth + 1>;

Bitmap ExpectedBitmap() {
  const std::string text = "Velmo 1999";
  Bitmap bitmap{};
  for (int c = 1; c < kBannerWidth; ++c) {
    const auto glyph = GlyphRows(CellFont::k8x14, static_cast<std::uint8_t>(text[static_cast<std::size_t>(c / 8)]));
    for (int r = 1; r < 14; ++r) {
      bitmap[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] =
          (glyph[static_cast<std::size_t>(r)] & (0x80 >> (c % 8))) != 0 ? 15 : 0;
    }
  }
  return bitmap;
}

int BitmapAt(const Bitmap& bitmap, int c, int r) {
  return bitmap[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
}

// The wave at screen column x, written independently of the program's expression; no
// whole x of the cycle comes near a half, so any correct order of evaluation rounds alike.
int ReferenceWave(int x) {
  return static_cast<int>(std::lround(270.0 + 50.0 * std::sin(x * std::numbers::pi / 180.0)));
}

// Offsets run -30, 20, ..., 670 and then start again at -30.
int OffsetOfFrame(int frame) { return -30 + 50 * ((frame - 1) % kCycleFrames); }

int PixelAt(const IndexedImage& image, int x, int y) {
  return image.pixels[static_cast<std::size_t>(y * image.width + x)];
}

IndexedImage ExpectedFrame(const Bitmap& bitmap, int offset) {
  IndexedImage frame{kScreenWidth, kScreenHeight, std::vector<std::uint8_t>(kScreenWidth * kScreenHeight, 0)};
  for (int c = 0; c <= kBannerWidth; ++c) {
    const int x = offset + c;
    if (x < 0 || x >= kScreenWidth) continue;
    for (int r = 1; r <= 16; ++r) {
      const int y = ReferenceWave(x) + r - 100;
      frame.pixels[static_cast<std::size_t>(y * kScreenWidth + x)] = static_cast<std::uint8_t>(BitmapAt(bitmap, c, r));
    }
  }
  return frame;
}

// Rows lit in screen column x.
std::set<int> LitRows(const IndexedImage& image, int x) {
  std::set<int> rows;
  for (int y = 0; y < image.height; ++y) {
    if (PixelAt(image, x, y) != 0) rows.insert(y);
  }
  return rows;
}

// Rows where bitmap column c shows when its column is drawn at a wave centre of `wave`.
std::set<int> BitmapRowsAt(const Bitmap& bitmap, int c, int wave) {
  std::set<int> rows;
  for (int r = 1; r <= 16; ++r) {
    if (BitmapAt(bitmap, c, r) != 0) rows.insert(wave + r - 100);
  }
  return rows;
}

void ExpectSameImage(const IndexedImage& expected, const IndexedImage& actual, const std::string& what) {
  ASSERT_EQ(actual.width, expected.width) << what;
  ASSERT_EQ(actual.height, expected.height) << what;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      ASSERT_EQ(PixelAt(actual, x, y), PixelAt(expected, x, y))
          << what << ": first difference at (" << x << ", " << y << ")";
    }
  }
}

std::string FrameSnapshotName(int frame) { return "frame" + std::to_string(frame) + ".png"; }

// One run shown a whole cycle and one frame more: frame n is seen just before keyboard read n.
class Velmo2Frames : public ::testing::Test {
 protected:
  static constexpr int kFramesShot = kCycleFrames + 1;

  static void SetUpTestSuite() {
    directory_ = testing::MakeTempDirectory("velmo2-frames");
    std::string snaps;
    for (int frame = 1; frame <= kFramesShot; ++frame) {
      snaps += std::to_string(frame) + ":" + FrameSnapshotName(frame) + ",";
    }
    snaps += "end:end.png";
    run_ = testing::RunHeadless("velmo2", {{"VELMO_KEYS", std::to_string(kFramesShot) + ":x"}, {"VELMO_SNAP", snaps}},
                                directory_);
    frames_.clear();
    for (int frame = 1; frame <= kFramesShot; ++frame) {
      frames_.push_back(testing::ReadIndexedPng(directory_ + "/" + FrameSnapshotName(frame)));
    }
  }
  // A missing or odd-sized snapshot stops each test here instead of being read out of bounds.
  void SetUp() override {
    for (const IndexedImage& frame : frames_) {
      ASSERT_EQ(frame.width, kScreenWidth);
      ASSERT_EQ(frame.height, kScreenHeight);
    }
  }
  static const IndexedImage& Frame(int frame) { return frames_[static_cast<std::size_t>(frame - 1)]; }

  static std::string directory_;
  static testing::ProgramRun run_;
  static std::vector<IndexedImage> frames_;
  const Bitmap bitmap_ = ExpectedBitmap();
};
std::string Velmo2Frames::directory_;
testing::ProgramRun Velmo2Frames::run_;
std::vector<IndexedImage> Velmo2Frames::frames_;

TEST_F(Velmo2Frames, EveryFrameIsTheCapturedBannerOnTheWave) {
  for (int frame = 1; frame <= kFramesShot; ++frame) {
    ExpectSameImage(ExpectedFrame(bitmap_, OffsetOfFrame(frame)), Frame(frame), "frame " + std::to_string(frame));
  }
}

struct ColumnsCase {
  int frame;
  int firstScreenX, lastScreenX;            // where anything may be lit
  int firstBitmapColumn, lastBitmapColumn;  // the columns seen; first > last: none
};

// Each frame shows exactly the glyph pixels of the bitmap columns on the screen: a point left of
// 0 or right of 639 leaves no mark, not even at the screen's edge columns.
TEST_F(Velmo2Frames, EachFrameShowsOnlyTheBitmapColumnsOnTheScreen) {
  const ColumnsCase cases[] = {
      {1, 0, 50, 30, 80}, {2, 20, 100, 0, 80}, {12, 520, 600, 0, 80},
      {13, 570, 639, 0, 69}, {14, 620, 639, 0, 19}, {15, 0, -1, 1, 0},
  };
  for (const ColumnsCase& each : cases) {
    SCOPED_TRACE("frame " + std::to_string(each.frame));
    int litOnScreen = 0;
    for (int x = 0; x < kScreenWidth; ++x) {
      const auto rows = LitRows(Frame(each.frame), x);
      if (x < each.firstScreenX || x > each.lastScreenX) {
        EXPECT_TRUE(rows.empty()) << "column " << x;
      }
      litOnScreen += static_cast<int>(rows.size());
    }
    int litInBitmap = 0;
    for (int c = each.firstBitmapColumn; c <= each.lastBitmapColumn; ++c) {
      for (int r = 1; r <= 16; ++r) litInBitmap += BitmapAt(bitmap_, c, r) != 0 ? 1 : 0;
    }
    EXPECT_EQ(litOnScreen, litInBitmap);
  }
}

TEST_F(Velmo2Frames, SecondFrameShowsTheFirstFramesPixelsFiftyColumnsOnAlongTheWave) {
  int columnsWithGlyphPixels = 0;
  for (int x = 0; x <= 50; ++x) {
    const int shift = ReferenceWave(x + 50) - ReferenceWave(x);
    std::set<int> moved;
    for (const int y : LitRows(Frame(1), x)) moved.insert(y + shift);
    EXPECT_EQ(LitRows(Frame(2), x + 50), moved) << "column " << x;
    columnsWithGlyphPixels += moved.empty() ? 0 : 1;
  }
  EXPECT_GT(columnsWithGlyphPixels, 20);
}

TEST_F(Velmo2Frames, FifteenthFrameIsBlackAndTheCycleStartsAgain) {
  for (const auto pixel : Frame(15).pixels) ASSERT_EQ(pixel, 0);
  ExpectSameImage(Frame(1), Frame(16), "frame 16 against frame 1");
}

TEST_F(Velmo2Frames, EveryLitPixelIsColour15WithinRows121To236) {
  for (int frame = 1; frame <= kFramesShot; ++frame) {
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const int pixel = PixelAt(Frame(frame), x, y);
        if (pixel == 0) continue;
        ASSERT_EQ(pixel, 15) << "frame " << frame << " at (" << x << ", " << y << ")";
        ASSERT_TRUE(y >= 121 && y <= 236) << "frame " << frame << " at (" << x << ", " << y << ")";
      }
    }
  }
}

struct WaveCase {
  int x;
  int wave;
  int frame;  // a frame whose column x shows glyph pixels; 0 when no frame can show it
};

// The wave's centre row at the columns given for it. Where a frame shows glyph pixels in column x
// the program's own rows are checked; x = -30 is off the screen, and x = 1 is only ever drawn
// with bitmap column 31, a blank column of the "m".
TEST_F(Velmo2Frames, WaveTakesItsValuesAtTheGivenColumns) {
  const WaveCase cases[] = {
      {-30, 245, 0}, {0, 270, 1}, {1, 271, 0}, {45, 305, 1}, {90, 320, 2}, {270, 220, 6}, {639, 221, 13},
  };
  for (const WaveCase& each : cases) {
    SCOPED_TRACE("x = " + std::to_string(each.x));
    EXPECT_EQ(ReferenceWave(each.x), each.wave);
    if (each.frame == 0) continue;
    const auto expected = BitmapRowsAt(bitmap_, each.x - OffsetOfFrame(each.frame), each.wave);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(LitRows(Frame(each.frame), each.x), expected);
  }
}

TEST_F(Velmo2Frames, EndsInABlankMode12WithStatusZero) {
  EXPECT_EQ(run_.exitStatus, 0);
  EXPECT_EQ(run_.standardError, "");
  const auto end = testing::ReadIndexedPng(directory_ + "/end.png");  // taken before the restore
  EXPECT_EQ(end.width, 640);
  EXPECT_EQ(end.height, 480);
  for (const auto pixel : end.pixels) ASSERT_EQ(pixel, 0);
}

struct KeyCase {
  const char* name;
  const char* keys;
  int lastFrameShown;
};

void PrintTo(const KeyCase& testCase, std::ostream* out) { *out << testCase.name; }

class Velmo2Keys : public ::testing::TestWithParam<KeyCase> {};

// The key is polled once per frame, after the copy, so the frame under way is always shown whole.
TEST_P(Velmo2Keys, AnyKeyEndsItAfterTheFrameUnderWay) {
  const KeyCase& key = GetParam();
  const std::string dir = testing::MakeTempDirectory(std::string("velmo2-") + key.name);
  const std::string snaps = std::to_string(key.lastFrameShown) + ":last.png," +
                            std::to_string(key.lastFrameShown + 1) + ":never.png";
  const auto run = testing::RunHeadless("velmo2", {{"VELMO_KEYS", key.keys}, {"VELMO_SNAP", snaps}}, dir);
  // The next frame's read never comes, and the run says so.
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.standardError, "velmo2: VELMO_SNAP: read " + std::to_string(key.lastFrameShown + 1) +
                                   " never came; the run ended at read " + std::to_string(key.lastFrameShown) + "\n");
  ExpectSameImage(ExpectedFrame(ExpectedBitmap(), OffsetOfFrame(key.lastFrameShown)),
                  testing::ReadIndexedPng(dir + "/last.png"), "last frame shown");
  EXPECT_TRUE(testing::ReadFile(dir + "/never.png").empty()) << "read on after the key";
}

INSTANTIATE_TEST_SUITE_P(Cases, Velmo2Keys,
                         ::testing::Values(KeyCase{"WaitingAtTheFirstPoll", "1:x", 1},
                                           KeyCase{"TwoCharacterKey", "3:f1", 3},
                                           KeyCase{"InTheSecondCycle", "17:space", 17}),
                         testing::CaseName());

}  // namespace
}  // namespace velmo
