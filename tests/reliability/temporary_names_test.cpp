// Temporary names: every file the programs and the font tool write goes to a new name beside
// the target, created exclusively and never through a link, and takes the target's name only when
// complete. Sound: a file or link already at any name (the old fixed temporary name, the target
// itself) is never written through; a failed write leaves the folder as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include "reliability_child.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;
using testing::ChildOptions;
using testing::ChildRun;
using testing::FolderListing;
using testing::RunChild;

// One program run that writes a single file. The test sets up a trap in a fresh folder, runs this
// and then looks for `target` there.
struct Writer {
  const char* name;
  const char* target;
  const char* program;
  std::map<std::string, std::string> environment;
  std::vector<std::string> arguments;
  int failureStatus;  // when the write fails
};

// GoogleTest prints a tuple parameter element by element, so this and the one for TrapCase put
// names in failure messages instead of raw bytes.
void PrintTo(const Writer& writer, std::ostream* out) { *out << writer.name; }

// The file name stands twice in a row, as the target and inside the environment or arguments; the
// two must agree, or the test looks for the wrong file.
const Writer kWriters[] = {
    {"PngSnapshot", "shot.png", "velmo1", {{"VELMO_KEYS", "4:q"}, {"VELMO_SNAP", "2:shot.png"}}, {}, 2},
    {"TextSnapshot", "shot.txt", "velmo1", {{"VELMO_KEYS", "4:q"}, {"VELMO_SNAP", "end:shot.txt"}}, {}, 2},
    {"Recording", "shot.gif", "velmo1", {{"VELMO_KEYS", "4:q"}, {"VELMO_RECORD", "shot.gif"}}, {}, 2},
    {"FontTool", "shot.qbf", "velmo-font", {}, {"make", "shot.qbf"}, 1},
};

// The first three lay something in the folder and expect the run to succeed; the last lays nothing
// and expects it to fail.
enum class Trap { kFileAtTheOldTemporaryName, kLinkAtTheOldTemporaryName, kTargetIsALink, kWriteFails };
struct TrapCase {
  const char* name;
  Trap trap;
};
void PrintTo(const TrapCase& testCase, std::ostream* out) { *out << testCase.name; }
const TrapCase kTraps[] = {
    {"FileAtTheOldTemporaryNameIsLeftAlone", Trap::kFileAtTheOldTemporaryName},
    {"LinkAtTheOldTemporaryNameIsNotFollowed", Trap::kLinkAtTheOldTemporaryName},
    {"TargetThatIsALinkIsReplacedNotFollowed", Trap::kTargetIsALink},
    {"FailedWriteLeavesTheFolderAsItWas", Trap::kWriteFails},
};

using NameCase = std::tuple<Writer, TrapCase>;

class TemporaryNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(TemporaryNames, NoFileButTheTargetIsWritten) {
  const auto& [writer, trap] = GetParam();
  const std::string folder = testing::MakeTempDirectory(std::string("names-") + writer.name + "-" + trap.name);
  const std::string target = folder + "/" + writer.target;
  const std::string victim = folder + "/victim";
  // The unnamed stream closes at the end of the statement, so the bytes are on file before the
  // child starts.
  std::ofstream(victim) << "mine";
  const std::string oldTemporary = target + ".partial";
  if (trap.trap == Trap::kFileAtTheOldTemporaryName) std::ofstream(oldTemporary) << "mine";
  // The link text is relative and resolves from the link's own folder, so writing through it would
  // change `victim` above.
  if (trap.trap == Trap::kLinkAtTheOldTemporaryName) fs::create_symlink("victim", oldTemporary);
  if (trap.trap == Trap::kTargetIsALink) fs::create_symlink("victim", target);
  // Taken after the trap is laid, so that `victim` and the trap count as already there.
  const std::set<std::string> before = FolderListing(folder);
  ChildOptions options{writer.program, folder, writer.environment};
  options.arguments = writer.arguments;
  // Every writer's output must exceed this limit, or its run would succeed and the case fail.
  if (trap.trap == Trap::kWriteFails) options.fileSizeLimit = 100;
  const ChildRun run = RunChild(options);
  EXPECT_EQ(testing::ReadFile(victim), "mine");
  std::set<std::string> expected = before;
  if (trap.trap == Trap::kWriteFails) {
    EXPECT_TRUE(run.Exited(writer.failureStatus)) << run.Describe();
    EXPECT_NE(run.standardError.find("File too large"), std::string::npos) << run.Describe();
    EXPECT_EQ(FolderListing(folder), expected);
    return;
  }
  ASSERT_TRUE(run.Exited(0)) << run.Describe();
  // For PngSnapshot with a file at the old name, shot.png joins shot.png.partial and victim. When
  // the target was a link its name is already listed, and the set stays the same.
  expected.insert(writer.target);
  EXPECT_EQ(FolderListing(folder), expected);
  // symlink_status does not follow links; plain status would accept a link left here, since
  // `victim` is a regular file.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << "the target is not a file of its own";
  EXPECT_GT(fs::file_size(target), 0U);
  if (trap.trap == Trap::kFileAtTheOldTemporaryName) {
    EXPECT_EQ(testing::ReadFile(oldTemporary), "mine");
  }
  // The listing above compares only what FolderListing returns, so the link's kind is checked
  // separately.
  if (trap.trap == Trap::kLinkAtTheOldTemporaryName) {
    EXPECT_TRUE(fs::is_symlink(oldTemporary));
  }
}

// Joined names stay unique across the pairs, as GoogleTest requires, for example
// FontTool_FailedWriteLeavesTheFolderAsItWas.
std::string NameOf(const ::testing::TestParamInfo<NameCase>& param) {
  return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
}

// Four writers times four traps give 16 cases; a new row in either table is paired with the whole
// other table.
INSTANTIATE_TEST_SUITE_P(Cases, TemporaryNames, ::testing::Combine(::testing::ValuesIn(kWriters), ::testing::ValuesIn(kTraps)),
                         NameOf);

}  // namespace
}  // namespace velmo
