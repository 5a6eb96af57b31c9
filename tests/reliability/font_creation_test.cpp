// Two velmo3 runs that both find velmo.qbf missing: the create is exclusive, so one of them makes
// the empty font and the other finds it made and opens that one. Tested with one run held back
// between its look and its create (another run's file put there meanwhile), and with many runs
// started at once in one folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "errors.h"
#include "files.h"
#include "files/table.h"
#include "reliability_child.h"
#include "test_support.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;

enum class Meanwhile { kEmptyFont, kFont, kFolder };

struct HeldBackCase {
  const char* name;
  Meanwhile meanwhile;  // what the other run put at the name between this one's look and create
  const char* outcome;  // record 1 as read, or the message of the ending
};

void PrintTo(const HeldBackCase& testCase, std::ostream* out) { *out << testCase.name; }

Meanwhile meanwhile = Meanwhile::kEmptyFont;

void PutTheOtherRunsFile(const std::string& name) {
  switch (meanwhile) {
    case Meanwhile::kEmptyFont:
      std::ofstream{name};
      break;
    case Meanwhile::kFont:
      std::ofstream(name, std::ios::binary) << std::string("\x07\x00", 2);  // record 1 = 7
      break;
    case Meanwhile::kFolder:
      fs::create_directory(name);
      break;
  }
}

class HeldBack : public ::testing::TestWithParam<HeldBackCase> {
 protected:
  void TearDown() override { FileTable::SetBeforeCreate(nullptr); }
};

TEST_P(HeldBack, OpensWhatTheOtherRunMade) {
  const std::string folder = testing::MakeTempDirectory(std::string("font-race-") + GetParam().name);
  const std::string font = folder + "/velmo.qbf";
  meanwhile = GetParam().meanwhile;
  FileTable::SetBeforeCreate(PutTheOtherRunsFile);
  testing::HeadlessMachine machine;
  std::string outcome;
  try {
    OpenFile(font, 1);
    outcome = "record 1 = " + std::to_string(ReadRecord(1, 1));
  } catch (const ProgramError& error) {
    outcome = error.what();
  }
  EXPECT_EQ(outcome, GetParam().outcome);
  EXPECT_EQ(testing::FolderListing(folder), std::set<std::string>{"velmo.qbf"});
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldBack,
                         ::testing::Values(HeldBackCase{"TheEmptyFont", Meanwhile::kEmptyFont, "record 1 = 0"},
                                           HeldBackCase{"AFontWithRecords", Meanwhile::kFont, "record 1 = 7"},
                                           HeldBackCase{"AFolder", Meanwhile::kFolder, message::kPathFileAccessError}),
                         testing::CaseName());

// Rounds of runs started together in a fresh folder: every one ends as usual, and the folder
// holds the one empty font.
TEST(StartedAtOnce, EveryRunEndsAsUsualWithTheOneEmptyFont) {
  constexpr int kRounds = 8;
  constexpr int kRuns = 8;
  for (int round = 0; round < kRounds; ++round) {
    const std::string folder = testing::MakeTempDirectory("font-race-round-" + std::to_string(round));
    std::vector<pid_t> runs;
    std::fflush(nullptr);
    for (int run = 0; run < kRuns; ++run) {
      const pid_t child = ::fork();
      if (child == 0) {
        testing::ExecChild({"velmo3", folder, {{"VELMO_KEYS", "2:q"}}}, folder + ".stderr" + std::to_string(run));
      }
      runs.push_back(child);
    }
    for (int run = 0; run < kRuns; ++run) {
      int status = 0;
      ::waitpid(runs[static_cast<std::size_t>(run)], &status, 0);
      const std::string errorPath = folder + ".stderr" + std::to_string(run);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "round " << round << ", run " << run << ": " << testing::ReadFile(errorPath);
      fs::remove(errorPath);
    }
    EXPECT_EQ(testing::FolderListing(folder), std::set<std::string>{"velmo.qbf"});
    EXPECT_EQ(fs::file_size(folder + "/velmo.qbf"), 0U);
  }
}

}  // namespace
}  // namespace velmo
