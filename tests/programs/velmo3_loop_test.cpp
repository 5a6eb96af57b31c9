// velmo3's animation from outside, through the headless host: the clock and counters of the
// first pass, the colour cycle, the switches to the upward phase and back, and how q or Q ends
// it. Keyboard read N is made by drawing pass N; the switching passes read no key.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support.h"

namespace velmo {
namespace {

// The colour of the circles drawn by the pass that makes keyboard read `read`: every pass,
// switching passes too, steps the colour through 2, 3, ..., 15, 1.
int ColourAtRead(int read) {
  const int pass = read <= 364 ? read : read <= 728 ? read + 1 : read + 2;
  return pass % 15 + 1;
}

// The four points where a radius-10 circle centred at (x, y) meets its axes.
void ExpectCircle(const IndexedImage& image, int x, int y, int colour) {
  const auto at = [&](int px, int py) { return image.pixels[static_cast<std::size_t>(py * image.width + px)]; };
  const std::pair<int, int> points[] = {{x - 10, y}, {x + 10, y}, {x, y - 10}, {x, y + 10}};
  for (const auto& [px, py] : points) {
    EXPECT_EQ(at(px, py), colour) << "circle (" << x << ", " << y << ") at (" << px << ", " << py << ")";
  }
}

class Velmo3Loop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    directory_ = testing::MakeTempDirectory("velmo3-loop");
    std::string snaps;
    for (const int read : {1, 2, 14, 15, 364, 365, 728, 729}) {
      snaps += std::to_string(read) + ":read" + std::to_string(read) + ".png,";
      snaps += std::to_string(read) + ":read" + std::to_string(read) + ".txt,";
    }
    run_ = testing::RunHeadless(
        "velmo3", {{"VELMO_CLOCK", "12:34:56.00"}, {"VELMO_KEYS", "730:q"}, {"VELMO_SNAP", snaps + "end:end.png"}},
        directory_);
  }
  static IndexedImage Image(int read) { return testing::ReadIndexedPng(directory_ + "/read" + std::to_string(read) + ".png"); }
  static testing::TextSnapshotRows Text(int read) {
    return testing::ReadTextSnapshot(directory_ + "/read" + std::to_string(read) + ".txt");
  }
  // Rows 6 to 8 from column 9: the clock and the two counters.
  static void ExpectCounters(int read, const std::string& posY, const std::string& posX) {
    const auto rows = Text(read).characters;
    ASSERT_EQ(rows.size(), 30U);
    EXPECT_EQ(rows[5].substr(8, 8), "12:34:56") << "read " << read;
    EXPECT_EQ(rows[6].substr(8, posY.size()), posY) << "read " << read;
    EXPECT_EQ(rows[7].substr(8, posX.size()), posX) << "read " << read;
  }
  static std::string directory_;
  static testing::ProgramRun run_;
};
std::string Velmo3Loop::directory_;
testing::ProgramRun Velmo3Loop::run_;

TEST_F(Velmo3Loop, FirstPassShowsTheClockAnd95And66AndDrawsInColour2) {
  ExpectCounters(1, " 95 ", " 66 ");
  ExpectCircle(Image(1), 67, 260, 2);
  ExpectCircle(Image(1), 320, 96, 2);
}

TEST_F(Velmo3Loop, EachDownwardPassStepsBothCounters) {
  ExpectCounters(2, " 96 ", " 67 ");
  ExpectCircle(Image(2), 68, 260, 3);
  ExpectCircle(Image(2), 320, 97, 3);
}

TEST_F(Velmo3Loop, ColoursRunTo15ThenBackTo1) {
  EXPECT_EQ(ColourAtRead(14), 15);
  ExpectCircle(Image(14), 80, 260, 15);
  EXPECT_EQ(ColourAtRead(15), 1);
  ExpectCircle(Image(15), 320, 110, 1);
}

TEST_F(Velmo3Loop, LastDownwardPassDrawsAtPosY459) {
  ExpectCounters(364, " 458 ", " 429 ");
  ExpectCircle(Image(364), 430, 260, ColourAtRead(364));
  ExpectCircle(Image(364), 320, 459, ColourAtRead(364));
}

TEST_F(Velmo3Loop, AfterTheSwitchOnlyTheVerticalCircleIsDrawnAt459) {
  // The switching pass printed 459 and 430; the upward passes print nothing.
  ExpectCounters(365, " 459 ", " 430 ");
  const IndexedImage image = Image(365);
  ExpectCircle(image, 320, 459, ColourAtRead(365));
  ExpectCircle(image, 430, 260, ColourAtRead(364));  // the last horizontal circle, left as it was
  for (int y = 245; y <= 275; ++y) {
    for (int x = 442; x <= 450; ++x) ASSERT_EQ(image.pixels[static_cast<std::size_t>(y * 640 + x)], 0);
  }
}

TEST_F(Velmo3Loop, LastUpwardPassDrawsAt96) {
  ExpectCounters(728, " 459 ", " 430 ");
  ExpectCircle(Image(728), 320, 96, ColourAtRead(728));
}

TEST_F(Velmo3Loop, BackInTheDownwardPhaseItPrints95And66Again) {
  ExpectCounters(729, " 95 ", " 66 ");
  ExpectCircle(Image(729), 67, 260, ColourAtRead(729));
  ExpectCircle(Image(729), 320, 96, ColourAtRead(729));
  EXPECT_EQ(ColourAtRead(729), 12);
}

TEST_F(Velmo3Loop, EndsOnQWithStatusZero) {
  EXPECT_EQ(run_.exitStatus, 0);
  EXPECT_EQ(run_.standardError, "");
  EXPECT_EQ(testing::ReadIndexedPng(directory_ + "/end.png").pixels.size(), 640U * 480U);
}

struct KeyCase {
  const char* name;
  const char* keys;
  int endingRead;  // the keyboard read that takes the q or Q
};
void PrintTo(const KeyCase& testCase, std::ostream* out) { *out << testCase.name; }

class Velmo3Keys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Velmo3Keys, QEndsItAtOnceAtTheNextKeyCheck) {
  const std::string directory = testing::MakeTempDirectory(std::string("velmo3-keys-") + GetParam().name);
  const std::string read = std::to_string(GetParam().endingRead), next = std::to_string(GetParam().endingRead + 1);
  const auto run = testing::RunHeadless(
      "velmo3", {{"VELMO_KEYS", GetParam().keys}, {"VELMO_SNAP", read + ":last.png," + next + ":never.png,end:end.png"}},
      directory);
  // The read after the key never comes, and the run says so.
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.standardError, "velmo3: VELMO_SNAP: read " + next + " never came; the run ended at read " + read + "\n");
  EXPECT_FALSE(std::filesystem::exists(directory + "/never.png")) << "read on after the key";
  // Nothing is drawn between the key check and the end.
  EXPECT_EQ(testing::ReadIndexedPng(directory + "/end.png").pixels, testing::ReadIndexedPng(directory + "/last.png").pixels);
}

INSTANTIATE_TEST_SUITE_P(Cases, Velmo3Keys,
                         ::testing::Values(KeyCase{"LowerQAtTheFirstPass", "1:q", 1},
                                           KeyCase{"UpperQAtTheFirstPass", "1:Q", 1},
                                           KeyCase{"OtherKeysAreReadAndDropped", "1:x,2:f1,3:Q", 3},
                                           KeyCase{"QDuringTheSwitchToUpward", "365:q", 365},
                                           KeyCase{"QDuringTheSwitchToDownward", "729:Q", 729}),
                         testing::CaseName());

}  // namespace
}  // namespace velmo
