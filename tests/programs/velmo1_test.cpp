// velmo1 from outside, through the headless host: what each step shows, how keys end it, and
// the state it leaves.
#include <gtest/gtest.h>

#include <ostream>

#include "test_support.h"

namespace velmo {
namespace {

// The title is 78 characters, so with one blank on each side it fills an 80-column row. Its own
// leading and trailing spaces count towards the 78.
const std::string kTitle = " Velmo 1999 By: Torvianel Quesk.  The New Operating System for the Dos dummy. ";

// The modulo lets a step number beyond the length wrap: with the 78-character title, 78 gives 0
// and leaves the text as written, and 79 gives 1. The text must not be empty, since its size is
// the divisor.
std::string RotatedLeft(const std::string& text, std::size_t by) {
  by %= text.size();
  return text.substr(by) + text.substr(0, by);
}

std::string BlueRow() {
  std::string row;
  // Each cell takes two attribute characters, so a row of 80 cells is 160 characters long.
  for (int i = 0; i < 80; ++i) row += "17";
  return row;
}

// Step k is printed after the two polls of pass k, so it is seen just before read 2k + 1.
long ReadAfterStep(long step) { return 2 * step + 1; }

class Velmo1Steps : public ::testing::Test {
 protected:
  // One run serves the whole suite. The steps are caught at reads 3, 5, 157 and 159, and the key
  // arrives at read 200, after the last of them.
  static void SetUpTestSuite() {
    directory_ = testing::MakeTempDirectory("velmo1-steps");
    std::string snaps;
    for (const long step : {1L, 2L, 78L, 79L}) {
      snaps += std::to_string(ReadAfterStep(step)) + ":step" + std::to_string(step) + ".txt,";
    }
    snaps += "end:end.txt";
    run_ = testing::RunHeadless("velmo1", {{"VELMO_KEYS", "200:x"}, {"VELMO_SNAP", snaps}}, directory_);
  }
  // Only steps 1, 2, 78 and 79 have a snapshot to read.
  static testing::TextSnapshotRows Step(long step) {
    return testing::ReadTextSnapshot(directory_ + "/step" + std::to_string(step) + ".txt");
  }
  static std::string directory_;
  static testing::ProgramRun run_;
};
std::string Velmo1Steps::directory_;
testing::ProgramRun Velmo1Steps::run_;

TEST_F(Velmo1Steps, FirstTextIsTheTitleRotatedOnceFromColumnTwo) {
  const auto rows = Step(1);
  ASSERT_EQ(rows.characters.size(), 25U);
  EXPECT_EQ(rows.characters[12], " " + RotatedLeft(kTitle, 1) + " ");
  EXPECT_EQ(rows.characters[12].substr(1, 14), "Velmo 1999 By:");
  // The three blanks are the title's trailing space, its leading space rotated to the end, and the
  // untouched column 80.
  EXPECT_EQ(rows.characters[12].substr(71, 9), "dummy.   ");
}

TEST_F(Velmo1Steps, EachStepRotatesByOneAndStep78ShowsTheTitleAsWritten) {
  EXPECT_EQ(Step(2).characters[12], " " + RotatedLeft(kTitle, 2) + " ");
  EXPECT_EQ(Step(78).characters[12], " " + kTitle + " ");
  EXPECT_EQ(Step(79).characters, Step(1).characters);
}

TEST_F(Velmo1Steps, EveryOtherCellStaysBlankBlue) {
  for (const long step : {1L, 78L}) {
    const auto rows = Step(step);
    for (std::size_t row = 0; row < 25; ++row) {
      // Attributes are checked on the title's row too, so printing must leave the colours alone;
      // only the characters of row 13, index 12, are exempt.
      EXPECT_EQ(rows.attributes[row], BlueRow()) << "row " << row + 1;
      if (row != 12) {
        EXPECT_EQ(rows.characters[row], std::string(80, ' ')) << "row " << row + 1;
      }
    }
  }
}

TEST_F(Velmo1Steps, EndsInMode12AfterTheKeyWithStatusZero) {
  EXPECT_EQ(run_.exitStatus, 0);
  EXPECT_EQ(run_.standardError, "");
  const auto end = testing::ReadTextSnapshot(directory_ + "/end.txt");
  // Mode 12 has 30 text rows where the text screen had 25, so the count shows that the mode was
  // switched.
  EXPECT_EQ(end.characters.size(), 30U);  // the end snapshot is taken before the restore
  EXPECT_EQ(end.characters[12], std::string(80, ' '));
}

struct KeyCase {
  const char* name;
  const char* keys;
  long lastStepShown;  // 0: no text was ever shown
};

void PrintTo(const KeyCase& testCase, std::ostream* out) { *out << testCase.name; }

class Velmo1Keys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Velmo1Keys, AnyKeyEndsItAfterTheStepUnderWay) {
  const std::string dir = testing::MakeTempDirectory(std::string("velmo1-") + GetParam().name);
  // For a last step of 2, the snapshot asked for is at read 7, where step 3 would be seen.
  const std::string snaps =
      "end:end.png," + std::to_string(ReadAfterStep(GetParam().lastStepShown + 1)) + ":never.txt";
  const auto run = testing::RunHeadless("velmo1", {{"VELMO_KEYS", GetParam().keys}, {"VELMO_SNAP", snaps}}, dir);
  // The read after the next step never comes, and the run says so: status 2 and that one line.
  EXPECT_EQ(run.exitStatus, 2);
  // Searching from position 0 only makes this a prefix test, so the final read number is left
  // open.
  EXPECT_EQ(run.standardError.rfind("velmo1: VELMO_SNAP: read " + std::to_string(ReadAfterStep(GetParam().lastStepShown + 1)) +
                                        " never came; the run ended at read ",
                                    0),
            0U)
      << run.standardError;
  EXPECT_TRUE(testing::ReadFile(dir + "/never.txt").empty()) << "read on after the key";
  const auto end = testing::ReadIndexedPng(dir + "/end.png");
  EXPECT_EQ(end.width, 640);
  EXPECT_EQ(end.height, 480);
  for (const auto pixel : end.pixels) ASSERT_EQ(pixel, 0);
}

// Pass k polls at reads 2k - 1 and 2k, so keys at reads 5 and 6 both fall in pass 3, with step 2
// the last shown.
INSTANTIATE_TEST_SUITE_P(Cases, Velmo1Keys,
                         ::testing::Values(KeyCase{"WaitingAtTheStart", "1:x", 0},
                                           KeyCase{"ReadByTheSecondPoll", "2:space", 0},
                                           KeyCase{"TwoCharacterKey", "5:f1", 2},
                                           KeyCase{"ArrowOnTheSecondPoll", "6:up", 2}),
                         testing::CaseName());

// The snapshot shares read 1 with the key, so it is reached and the status is 0, unlike in the
// cases above.
TEST(Velmo1Test, AKeyWaitingAtTheStartEndsItBeforeAnyText) {
  const std::string dir = testing::MakeTempDirectory("velmo1-waiting");
  const auto run = testing::RunHeadless("velmo1", {{"VELMO_KEYS", "1:x"}, {"VELMO_SNAP", "1:blue.txt"}}, dir);
  EXPECT_EQ(run.exitStatus, 0);
  const auto rows = testing::ReadTextSnapshot(dir + "/blue.txt");
  for (std::size_t row = 0; row < 25; ++row) {
    EXPECT_EQ(rows.characters[row], std::string(80, ' '));
    EXPECT_EQ(rows.attributes[row], BlueRow());
  }
}

}  // namespace
}  // namespace velmo
