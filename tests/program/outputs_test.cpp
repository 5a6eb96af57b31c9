// A run's outputs: each snapshot and recording target is tried before the program starts; one
// output that fails later never discards another or hides the error ending's message; every
// failure is said on a line of its own, the status is the first failure's; a snapshot at a read
// that never came is said; a headless run without keys is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "errors.h"
#include "machine/machine.h"
#include "program.h"
#include "recording/make_recorder.h"
#include "recording_gif_reader.h"
#include "reliability_child.h"
#include "screen.h"
#include "test_support.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;
using testing::ChildOptions;
using testing::ChildRun;
using testing::FolderListing;

// ---- Tried at start ----------------------------------------------------------------------------

struct TargetCase {
  const char* name;
  const char* setting;      // VELMO_SNAP or VELMO_RECORD
  std::string value;        // the setting's value
  std::string path;         // the target named in the line
  const char* reason;       // the system's reason
};

void PrintTo(const TargetCase& testCase, std::ostream* out) { *out << testCase.name; }

const std::string kLongName = std::string(252, 'n');  // with ".gif" or ".png", 256 characters

class UnwritableTarget : public ::testing::TestWithParam<TargetCase> {};

// Paced, the run would take 10 s: it must end at once, before the snapshot at its first read,
// with one line naming the setting and nothing left in the folder.
TEST_P(UnwritableTarget, EndsTheRunBeforeItStartsWithStatusTwoAndOneLine) {
  const TargetCase& testCase = GetParam();
  const std::string folder = testing::MakeTempDirectory(std::string("target-") + testCase.name);
  fs::create_directory(folder + "/folder.gif");
  fs::create_directory(folder + "/folder.png");
  std::ofstream(folder + "/plain") << "a file";
  std::string snapshots = "1:first.txt";
  std::map<std::string, std::string> environment{{"VELMO_KEYS", "400:x"}, {"VELMO_SPEED", "1"}};
  if (std::string(testCase.setting) == "VELMO_SNAP") {
    snapshots += "," + testCase.value;
  } else {
    environment["VELMO_RECORD"] = testCase.value;
  }
  environment["VELMO_SNAP"] = snapshots;
  // A run that went on would have taken first.txt at its first read: the listing below shows it.
  const ChildRun run = testing::RunChild(ChildOptions{"velmo1", folder, environment});
  EXPECT_TRUE(run.Exited(2)) << run.Describe();
  EXPECT_EQ(run.standardError, std::string("velmo1: ") + testCase.setting + ": cannot write '" + testCase.path + "': " +
                                   testCase.reason + "\n");
  EXPECT_EQ(FolderListing(folder), (std::set<std::string>{"folder.gif", "folder.png", "plain"}));
  EXPECT_TRUE(fs::is_empty(folder + "/folder.gif"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableTarget,
    ::testing::Values(
        TargetCase{"RecordingIntoAFolderOfThatName", "VELMO_RECORD", "folder.gif", "folder.gif", "Is a directory"},
        TargetCase{"RecordingInAMissingFolder", "VELMO_RECORD", "missing/run.gif", "missing/run.gif", "No such file or directory"},
        TargetCase{"RecordingWithA256CharacterName", "VELMO_RECORD", kLongName + ".gif", kLongName + ".gif", "File name too long"},
        TargetCase{"RecordingUnderAFile", "VELMO_RECORD", "plain/run.gif", "plain/run.gif", "Not a directory"},
        TargetCase{"EndSnapshotIntoAFolderOfThatName", "VELMO_SNAP", "end:folder.png", "folder.png", "Is a directory"},
        TargetCase{"SnapshotInAMissingFolder", "VELMO_SNAP", "5:missing/x.png", "missing/x.png", "No such file or directory"},
        TargetCase{"SnapshotWithA256CharacterName", "VELMO_SNAP", "end:" + kLongName + ".png", kLongName + ".png", "File name too long"},
        TargetCase{"SnapshotAtAReadFarOff", "VELMO_SNAP", "99999:missing/x.txt", "missing/x.txt", "No such file or directory"}),
    testing::CaseName());

// Every target that can never be written has its line, in the order of the settings.
TEST(UnwritableTargets, EachHasItsOwnLine) {
  const std::string folder = testing::MakeTempDirectory("targets-each");
  const ChildRun run = testing::RunChild(ChildOptions{
      "velmo1", folder, {{"VELMO_KEYS", "5:x"}, {"VELMO_SNAP", "end:a/x.png,3:b/y.txt"}, {"VELMO_RECORD", "c/z.gif"}}});
  EXPECT_TRUE(run.Exited(2)) << run.Describe();
  EXPECT_EQ(run.standardError,
            "velmo1: VELMO_SNAP: cannot write 'a/x.png': No such file or directory\n"
            "velmo1: VELMO_SNAP: cannot write 'b/y.txt': No such file or directory\n"
            "velmo1: VELMO_RECORD: cannot write 'c/z.gif': No such file or directory\n");
  EXPECT_TRUE(fs::is_empty(folder));
}

// The check creates nothing through a link: a link at the target (even one to a file elsewhere
// that does not exist yet) is replaced by the output at the end, its destination never made.
TEST(WritableTarget, ALinkAtTheTargetIsReplacedNotFollowed) {
  const std::string folder = testing::MakeTempDirectory("target-link");
  fs::create_directory(folder + "/elsewhere");
  fs::create_symlink("elsewhere/made.gif", folder + "/run.gif");
  fs::create_symlink("elsewhere/made.txt", folder + "/end.txt");
  const ChildRun run = testing::RunChild(
      ChildOptions{"velmo1", folder, {{"VELMO_KEYS", "5:x"}, {"VELMO_SNAP", "end:end.txt"}, {"VELMO_RECORD", "run.gif"}}});
  EXPECT_TRUE(run.Exited(0)) << run.Describe();
  EXPECT_TRUE(fs::is_empty(folder + "/elsewhere"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder + "/run.gif")));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder + "/end.txt")));
}

// ---- Failures during the run, in-process --------------------------------------------------------

// An observer standing for an output that fails: when shown its `failAtShow`-th picture, or when
// finished.
class FailingOutput : public PictureObserver {
 public:
  FailingOutput(int failAtShow, bool failAtFinish) : failAtShow_(failAtShow), failAtFinish_(failAtFinish) {}
  void Shown(const VisiblePicture&, Timestamp) override {
    if (++shows_ == failAtShow_) throw SettingError("VELMO_RECORD", "cannot write 'x.gif': No space left on device");
  }
  void Finish(const VisiblePicture&, Timestamp) override {
    if (failAtFinish_) throw SettingError("VELMO_RECORD", "cannot write 'x.gif': No space left on device");
  }

 private:
  int failAtShow_;
  bool failAtFinish_;
  int shows_ = 0;
};

// Reads keys until one comes (the script's 5:x); each pass clears the screen, which takes longer
// than a refresh, so every pass is shown.
void UntilAKey() {
  SetScreenMode(12);
  while (PollKey().empty()) ClearScreen();
}

// Reads twice, then a failed file operation: the error ending, whose awaited key is read 3.
void ErrorAfterTwoReads() {
  SetScreenMode(12);
  PollKey();
  PollKey();
  throw ProgramError(message::kBadRecordNumber);
}

enum class Recording { kGood, kFailsMidRun, kFailsAtFinish };

struct FailureCase {
  const char* name;
  void (*routine)();
  std::vector<std::string> snapshots;  // WHEN:NAME, NAME made in the test's folder
  Recording recording;
  int status;
  std::vector<std::string> lines;  // standard error, in order ("{dir}" the test's folder)
  std::set<std::string> written;   // what stays in the folder
};

void PrintTo(const FailureCase& testCase, std::ostream* out) { *out << testCase.name; }

// Three operations before it: the mode set and two reads.
const char* const kErrorLine = "Bad record number in module test     at address 0000:0003";

std::string Expand(std::string text, const std::string& folder) {
  for (std::size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}")) text.replace(at, 5, folder);
  return text;
}

class FailingOutputs : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailingOutputs, NoneDiscardsAnotherAndEachIsSaid) {
  const FailureCase& testCase = GetParam();
  const std::string folder = testing::MakeTempDirectory(std::string("failing-") + testCase.name);
  Settings settings;
  settings.keys = {{5, "x"}};
  for (const std::string& snapshot : testCase.snapshots) {
    settings.snapshots.push_back(ParseSnapshotPlan(Expand(snapshot, folder)).front());
  }
  settings.recordPath = folder + "/run.gif";
  testing::HeadlessMachine headless(settings.keys, settings);
  Machine& machine = headless.machine();
  machine.Observe(MakeRecorder(settings));
  if (testCase.recording == Recording::kFailsMidRun) machine.Observe(std::make_unique<FailingOutput>(2, false));
  if (testCase.recording == Recording::kFailsAtFinish) machine.Observe(std::make_unique<FailingOutput>(0, true));
  ::testing::internal::CaptureStderr();
  const int status = RunOnMachine(machine, testCase.routine);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, testCase.status);
  std::string expected;
  for (const std::string& line : testCase.lines) expected += Expand(line, folder) + "\n";
  EXPECT_EQ(errors, expected);
  EXPECT_EQ(FolderListing(folder), testCase.written);
  if (testCase.written.count("run.gif") != 0) {
    EXPECT_TRUE(testing::ReadGif(folder + "/run.gif").ok);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingOutputs,
    ::testing::Values(
        FailureCase{"EndSnapshotFailsTheRecordingStays", UntilAKey, {"end:{dir}/missing/x.png"}, Recording::kGood, 2,
                    {"test: VELMO_SNAP: cannot write '{dir}/missing/x.png': No such file or directory"}, {"run.gif"}},
        FailureCase{"ErrorEndingKeepsItsStatusAndMessage", ErrorAfterTwoReads, {"end:{dir}/missing/x.png"}, Recording::kGood,
                    1, {kErrorLine, "test: VELMO_SNAP: cannot write '{dir}/missing/x.png': No such file or directory"},
                    {"run.gif"}},
        FailureCase{"ErrorEndingAndARecordingThatCannotBeCompleted", ErrorAfterTwoReads, {"end:{dir}/end.txt"},
                    Recording::kFailsAtFinish, 1, {kErrorLine, "test: VELMO_RECORD: cannot write 'x.gif': No space left on device"},
                    {"end.txt", "run.gif"}},
        FailureCase{"SnapshotFailsMidRunTheOthersAreWritten", UntilAKey,
                    {"2:{dir}/missing/a.txt", "2:{dir}/two.txt", "end:{dir}/end.txt"}, Recording::kGood, 2,
                    {"test: VELMO_SNAP: cannot write '{dir}/missing/a.txt': No such file or directory"},
                    {"two.txt", "end.txt", "run.gif"}},
        FailureCase{"TwoFailuresTwoLinesInOrder", UntilAKey, {"end:{dir}/missing/a.txt", "end:{dir}/gone/b.txt"},
                    Recording::kFailsAtFinish, 2,
                    {"test: VELMO_SNAP: cannot write '{dir}/missing/a.txt': No such file or directory",
                     "test: VELMO_SNAP: cannot write '{dir}/gone/b.txt': No such file or directory",
                     "test: VELMO_RECORD: cannot write 'x.gif': No space left on device"},
                    {"run.gif"}},
        FailureCase{"ARecordingFailingMidRunEndsItTheRestIsWritten", UntilAKey, {"end:{dir}/end.txt"},
                    Recording::kFailsMidRun, 2, {"test: VELMO_RECORD: cannot write 'x.gif': No space left on device"},
                    {"end.txt", "run.gif"}},
        FailureCase{"ASnapshotWhoseReadNeverCame", UntilAKey, {"999:{dir}/x.png", "end:{dir}/end.txt"}, Recording::kGood, 2,
                    {"test: VELMO_SNAP: read 999 never came; the run ended at read 5"}, {"end.txt", "run.gif"}},
        FailureCase{"AnErrorEndingBeforeTheSnapshotsRead", ErrorAfterTwoReads, {"4:{dir}/x.png"}, Recording::kGood, 1,
                    {kErrorLine, "test: VELMO_SNAP: read 4 never came; the run ended at read 3"}, {"run.gif"}}),
    testing::CaseName());

// ---- No run that could never end ---------------------------------------------------------------

struct KeysCase {
  const char* name;
  const char* program;
  bool emptyScript;  // VELMO_KEYS= rather than unset
};

void PrintTo(const KeysCase& testCase, std::ostream* out) { *out << testCase.name; }

class HeadlessWithoutKeys : public ::testing::TestWithParam<KeysCase> {};

TEST_P(HeadlessWithoutKeys, IsRefusedWithStatusTwoAndHowToGiveKeys) {
  const KeysCase& testCase = GetParam();
  const std::string folder = testing::MakeTempDirectory(std::string("no-keys-") + testCase.name);
  ChildOptions options{testCase.program, folder, {{"VELMO_SNAP", "end:end.txt"}}};
  if (testCase.emptyScript) options.environment["VELMO_KEYS"] = "";
  options.killAfterMs = 5000;
  const ChildRun run = testing::RunChild(options);
  EXPECT_TRUE(run.Exited(2)) << run.Describe();
  EXPECT_EQ(run.standardError, std::string(testCase.program) +
                                   ": VELMO_KEYS: a headless run needs the keys it is to read, such as "
                                   "VELMO_KEYS=100:q (q at the 100th keyboard read); without them it would never end\n");
  EXPECT_TRUE(fs::is_empty(folder)) << "the program ran";
}

INSTANTIATE_TEST_SUITE_P(Cases, HeadlessWithoutKeys,
                         ::testing::Values(KeysCase{"Velmo1Unset", "velmo1", false}, KeysCase{"Velmo2Empty", "velmo2", true},
                                           KeysCase{"Velmo3Unset", "velmo3", false}),
                         testing::CaseName());

// Without a display server or a terminal, the line says both ways to run headless.
TEST(NoDisplay, TheMessageNamesTheHeadlessHostAndItsKeys) {
  const std::string folder = testing::MakeTempDirectory("no-display");
  const testing::CapturedRun run =
      testing::RunCaptured({"velmo1"}, {{"VELMO_HOST", "auto"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, folder);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("set VELMO_HOST=headless and the keys to read in VELMO_KEYS (such as VELMO_KEYS=100:q)"),
            std::string::npos)
      << run.errors;
}

}  // namespace
}  // namespace velmo
