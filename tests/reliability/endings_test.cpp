// Runs cut short from outside, headless: each ending signal (SIGPIPE aside, which comes from the
// program's own writes), while the program paces, draws flat out or sleeps off a title that takes
// 85 s at the reference pace, ends the run as EndProgram would (the recording complete under its
// name, the end snapshot taken, no temporary file left), then the process dies by that signal.
// SIGKILL, which nothing can catch, is the one ending that leaves its temporary file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "recording_gif_reader.h"
#include "reliability_child.h"
#include "test_support.h"

namespace velmo {
namespace {

using testing::ChildOptions;
using testing::ChildRun;
using testing::FolderListing;

constexpr const char* kFont = "velmo.qbf";

// A font whose title glyphs each span the whole record range: "Press Q to end" then takes about
// 85 s of the reference PC's time, which a paced run sleeps off at its next keyboard read.
void WriteSlowTitleFont(const std::string& path) {
  std::vector<std::int16_t> records(100, 0);
  const auto entry = [&](int code, std::int16_t value) { records[static_cast<std::size_t>(code - 29 - 1)] = value; };
  records[0] = 1;                            // one word a column
  for (const int code : {'d', 'n'}) entry(code, 1);  // glyphs of no columns
  for (const int code : {'P', 'r', 't', 'e', 'o'}) {
    entry(code, 1);
    entry(code + 1, 32767);
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(records.data()),
                                              static_cast<std::streamsize>(records.size() * 2));
}

enum class Font { kShipped, kSlowTitle };

struct CutCase {
  const char* name;
  const char* program;
  int signalNumber;
  const char* speed;  // "1": paced, sleeping between reads; "max": drawing flat out
  Font font = Font::kShipped;
};

void PrintTo(const CutCase& testCase, std::ostream* out) { *out << testCase.name; }

ChildOptions CutOptions(const CutCase& testCase, const std::string& folder) {
  if (std::string(testCase.program) == "velmo3") {
    if (testCase.font == Font::kShipped) {
      std::filesystem::copy_file(std::string(VELMO_BIN_DIR) + "/../share/velmo.qbf", folder + "/" + kFont);
    } else {
      WriteSlowTitleFont(folder + "/" + kFont);
    }
  }
  ChildOptions options{testCase.program, folder,
                       {{"VELMO_KEYS", "100000000:q"}, {"VELMO_SPEED", testCase.speed}, {"VELMO_RECORD", "run.gif"},
                        {"VELMO_SNAP", "1:first.txt,end:end.txt"}}};
  options.signalNumber = testCase.signalNumber;
  if (testCase.font == Font::kSlowTitle) {
    options.signalAfterMs = 400;   // well inside the title's 85 s, before the first read
    options.killAfterMs = 30000;   // an ending that waits for the title shows as SIGKILL
  } else {
    options.signalOnceMade = "first.txt";  // past the first read, wherever a busy machine is
    options.signalAfterMs = 300;
    options.killAfterMs = 25000;  // the key never comes: an ending that waits shows as SIGKILL
  }
  return options;
}

std::set<std::string> Expected(const CutCase& testCase, std::set<std::string> names) {
  if (std::string(testCase.program) == "velmo3") names.insert(kFont);
  return names;
}

class CutShort : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutShort, EndsItsOutputsThenDiesByTheSignal) {
  const CutCase& testCase = GetParam();
  const std::string folder = testing::MakeTempDirectory(std::string("cut-") + testCase.name);
  const ChildRun run = testing::RunChild(CutOptions(testCase, folder));
  EXPECT_TRUE(WIFSIGNALED(run.waitStatus) && WTERMSIG(run.waitStatus) == testCase.signalNumber)
      << "an end that waited for the program is a kill: " << run.Describe();
  if (testCase.font == Font::kSlowTitle) {  // cut short in the sleep before the first read
    EXPECT_EQ(run.standardError, "velmo3: VELMO_SNAP: read 1 never came; the run ended before its first read\n");
    EXPECT_EQ(FolderListing(folder), Expected(testCase, {"end.txt", "run.gif"}));
  } else {
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(FolderListing(folder), Expected(testCase, {"first.txt", "end.txt", "run.gif"}));
  }
  EXPECT_FALSE(testing::ReadFile(folder + "/end.txt").empty());
  const testing::GifRead gif = testing::ReadGif(folder + "/run.gif");
  EXPECT_TRUE(gif.ok);
  EXPECT_GE(gif.frames.size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutShort,
    ::testing::Values(CutCase{"IntWhilePaced", "velmo1", SIGINT, "1"}, CutCase{"TermWhilePaced", "velmo1", SIGTERM, "1"},
                      CutCase{"HupWhilePaced", "velmo2", SIGHUP, "1"}, CutCase{"QuitWhilePaced", "velmo3", SIGQUIT, "1"},
                      CutCase{"IntWhileDrawingFlatOut", "velmo3", SIGINT, "max"},
                      CutCase{"TermWhileDrawingFlatOut", "velmo2", SIGTERM, "max"},
                      CutCase{"HupWhileDrawingFlatOut", "velmo1", SIGHUP, "max"},
                      CutCase{"TermWhileATitleOf85sIsPaced", "velmo3", SIGTERM, "1", Font::kSlowTitle},
                      CutCase{"IntWhileATitleOf85sIsPaced", "velmo3", SIGINT, "1", Font::kSlowTitle},
                      // The other signals sent to end a program end it the same way.
                      CutCase{"Usr1WhilePaced", "velmo1", SIGUSR1, "1"}, CutCase{"AlrmWhileDrawingFlatOut", "velmo2", SIGALRM, "max"},
                      CutCase{"XcpuWhilePaced", "velmo3", SIGXCPU, "1"},
                      CutCase{"RealTimeWhilePaced", "velmo1", SIGRTMIN + 2, "1"}),
    testing::CaseName());

// Nothing catches SIGKILL: the one ending that leaves the recording's temporary file (and no file
// under the recording's name).
TEST(Killed, LeavesOnlyTheRecordingsTemporaryFile) {
  const std::string folder = testing::MakeTempDirectory("cut-kill");
  ChildOptions options = CutOptions(CutCase{"Kill", "velmo1", SIGKILL, "1"}, folder);
  const ChildRun run = testing::RunChild(options);
  EXPECT_TRUE(WIFSIGNALED(run.waitStatus) && WTERMSIG(run.waitStatus) == SIGKILL) << run.Describe();
  const std::set<std::string> names = FolderListing(folder);
  ASSERT_EQ(names.size(), 2U);
  EXPECT_EQ(names.count("first.txt"), 1U);
  const std::string partial = *std::next(names.begin());  // "first.txt" sorts before "run.gif..."
  EXPECT_EQ(partial.rfind("run.gif.", 0), 0U) << partial;
  EXPECT_EQ(partial.substr(partial.size() - 8), ".partial") << partial;
}

}  // namespace
}  // namespace velmo
