// Closed standard streams: a program started with descriptor 0, 1 or 2 closed must not open its
// font (or anything else) on that number, or its messages would land in the file. Sound: the
// font's bytes and modification time stay as they were, and the run ends as it would otherwise.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "reliability_child.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;
using testing::ChildOptions;
using testing::ChildRun;
using testing::RunChild;

struct FileStamp {
  std::string bytes;
  long seconds = 0;
  long nanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return {testing::ReadFile(path), status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

// The shipped font with a modification time long past, so that any write would show.
std::string PlaceFont(const std::string& folder) {
  const std::string path = folder + "/velmo.qbf";
  fs::copy_file(std::string(VELMO_BIN_DIR) + "/../share/velmo.qbf", path);
  const struct timespec past[2] = {{978'307'200, 0}, {978'307'200, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), past, 0);
  return path;
}

struct StreamCase {
  const char* name;
  std::vector<int> closed;
  const char* program;
  std::vector<std::string> arguments;
  std::map<std::string, std::string> environment;
  int status;
};
void PrintTo(const StreamCase& testCase, std::ostream* out) { *out << testCase.name; }

class ClosedStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(ClosedStreams, NeverLetAMessageIntoTheFont) {
  const StreamCase& testCase = GetParam();
  const std::string folder = testing::MakeTempDirectory(std::string("streams-") + testCase.name);
  const std::string font = PlaceFont(folder);
  const FileStamp before = StampOf(font);
  ChildOptions options{testCase.program, folder, testCase.environment};
  options.arguments = testCase.arguments;
  options.closedStreams = testCase.closed;
  const ChildRun run = RunChild(options);
  EXPECT_TRUE(run.Exited(testCase.status)) << run.Describe();
  EXPECT_TRUE(StampOf(font) == before) << "the font was written: " << StampOf(font).bytes.substr(0, 60);
}

// A snapshot into a missing folder fails while the font is open, and says so on standard error.
const std::map<std::string, std::string> kFailingSnapshot{{"VELMO_KEYS", "3:q"}, {"VELMO_SNAP", "2:missing/a.png"}};
const std::map<std::string, std::string> kSnapshot{{"VELMO_KEYS", "3:q"}, {"VELMO_SNAP", "2:a.txt"}};

INSTANTIATE_TEST_SUITE_P(
    Cases, ClosedStreams,
    ::testing::Values(
        StreamCase{"Velmo3WithoutInput", {0}, "velmo3", {}, kFailingSnapshot, 2},
        StreamCase{"Velmo3WithoutOutput", {1}, "velmo3", {}, kFailingSnapshot, 2},
        StreamCase{"Velmo3WithoutErrors", {2}, "velmo3", {}, kFailingSnapshot, 2},
        StreamCase{"Velmo3WithoutAnyStream", {0, 1, 2}, "velmo3", {}, kFailingSnapshot, 2},
        StreamCase{"Velmo3SnapshotWithoutAnyStream", {0, 1, 2}, "velmo3", {}, kSnapshot, 0},
        StreamCase{"FontToolShowsWithoutOutput", {1}, "velmo-font", {"show", "velmo.qbf", "65"}, {}, 0},
        StreamCase{"FontToolChecksWithoutAnyStream", {0, 1, 2}, "velmo-font", {"check", "velmo.qbf"}, {}, 0},
        StreamCase{"FontToolMakesWithoutErrors", {2}, "velmo-font", {"make", "new.qbf"}, {}, 0}),
    testing::CaseName());

}  // namespace
}  // namespace velmo
