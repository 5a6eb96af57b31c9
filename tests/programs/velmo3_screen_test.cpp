// velmo3's screen from outside: the frames and the title drawn with the shipped font, the
// empty font file a missing one leaves behind, and font failures through the error ending.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "font.h"
#include "font_test_records.h"
#include "graphics.h"
#include "screen.h"
#include "test_support.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;

const std::string kShippedFont = std::string(VELMO_BIN_DIR) + "/../share/velmo.qbf";

int PixelOf(const IndexedImage& image, int x, int y) { return image.pixels[static_cast<std::size_t>(y * image.width + x)]; }

// The first pass's picture of velmo3 run in `directory`.
IndexedImage FirstPass(const std::string& directory) {
  const auto run = testing::RunHeadless("velmo3", {{"VELMO_KEYS", "1:q"}, {"VELMO_SNAP", "1:first.png"}}, directory);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  return testing::ReadIndexedPng(directory + "/first.png");
}

// What the title bar (2, 2)-(636, 19) holds: the blue bar with "Press Q to end" drawn in
// bright white with the font at `fontPath`, from (25, 3).
IndexedImage TitleBar(const std::string& fontPath) {
  testing::HeadlessMachine machine;
  testing::EnterGraphicsMode(12);
  FillBox(0, 0, 639, 479, 1);
  velmo3::OpenFontFile(fontPath, 1);
  velmo3::DrawFontText("Press Q to end", 25, 3, 15, 1);
  IndexedImage bar;
  bar.width = 640;
  bar.height = 480;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) bar.pixels.push_back(static_cast<std::uint8_t>(machine.display().PixelAt(x, y)));
  }
  return bar;
}

void ExpectTitleBar(const IndexedImage& screen, const IndexedImage& expected) {
  for (int y = 2; y <= 19; ++y) {
    for (int x = 2; x <= 636; ++x) ASSERT_EQ(PixelOf(screen, x, y), PixelOf(expected, x, y)) << x << ", " << y;
  }
}

TEST(Velmo3ScreenTest, TitleInTheShippedFontOverTheFramedScreen) {
  const std::string directory = testing::MakeTempDirectory("velmo3-shipped-font");
  fs::copy_file(kShippedFont, directory + "/velmo.qbf");
  const IndexedImage screen = FirstPass(directory);
  ASSERT_EQ(screen.pixels.size(), 640U * 480U);
  const IndexedImage expected = TitleBar(kShippedFont);
  ExpectTitleBar(screen, expected);
  int titlePixels = 0;
  for (const auto pixel : expected.pixels) titlePixels += pixel == 15;
  EXPECT_GT(titlePixels, 100);  // the title is really there
  // The frames, the panel's inner grey ring and the black work area.
  const std::pair<std::pair<int, int>, int> samples[] = {
      {{0, 0}, 15},  {{639, 0}, 0},   {{0, 479}, 0},  {{638, 300}, 8}, {{300, 478}, 8}, {{1, 1}, 7},
      {{5, 24}, 0},  {{635, 475}, 15}, {{5, 475}, 15}, {{4, 23}, 7},    {{6, 25}, 7},    {{633, 473}, 0},
      {{7, 26}, 0},  {{634, 474}, 7},  {{600, 400}, 0}};
  for (const auto& [point, colour] : samples) {
    EXPECT_EQ(PixelOf(screen, point.first, point.second), colour) << point.first << ", " << point.second;
  }
  EXPECT_EQ(testing::ReadFile(directory + "/velmo.qbf"), testing::ReadFile(kShippedFont));  // never written
}

TEST(Velmo3ScreenTest, MissingFontLeavesAnEmptyFileAndABareTitleBar) {
  const std::string directory = testing::MakeTempDirectory("velmo3-no-font");
  const IndexedImage screen = FirstPass(directory);
  ASSERT_TRUE(fs::is_regular_file(directory + "/velmo.qbf"));
  EXPECT_EQ(fs::file_size(directory + "/velmo.qbf"), 0U);
  for (int y = 2; y <= 19; ++y) {
    for (int x = 2; x <= 636; ++x) ASSERT_EQ(PixelOf(screen, x, y), 1) << x << ", " << y;
  }
  EXPECT_EQ(PixelOf(screen, 67, 250), 2);  // and the animation runs as usual
}

struct FailureCase {
  const char* name;
  void (*prepare)(const std::string& directory);
  const char* message;
};
void PrintTo(const FailureCase& testCase, std::ostream* out) { *out << testCase.name; }

class Velmo3FontFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Velmo3FontFailure, EndsThroughTheErrorEnding) {
  const std::string directory = testing::MakeTempDirectory(std::string("velmo3-failure-") + GetParam().name);
  GetParam().prepare(directory);
  const auto run = testing::RunHeadless("velmo3", {{"VELMO_KEYS", "1:x"}}, directory);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.standardError.rfind(std::string(GetParam().message) + " in module velmo3   at address ", 0), 0U)
      << run.standardError;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Velmo3FontFailure,
    ::testing::Values(
        FailureCase{"DirectoryNamedVelmoQbf", [](const std::string& d) { fs::create_directory(d + "/velmo.qbf"); },
                    "Path/File access error"},
        FailureCase{"TitleGlyphStartingAtRecord0",
                    [](const std::string& d) {
                      auto records = testing::TestFont{.glyphs = {{'P', {0xFFFF}}}}.Records();
                      testing::SetRecord(records, testing::TestFont::IndexRecord('P'), 0);
                      testing::WriteRecords(d + "/velmo.qbf", records);
                    },
                    "Bad record number"}),
    testing::CaseName());

}  // namespace
}  // namespace velmo
