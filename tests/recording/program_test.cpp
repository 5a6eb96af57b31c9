// VELMO_RECORD from outside: the built programs run headless and record; the GIF reads back with
// the recording's screen, palette and frames, its last frame is the last snapshot, and a bad or
// unwritable recording ends the run with status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "display/palette.h"
#include "settings.h"
#include "recording/frame_canvas.h"
#include "recording_gif_reader.h"
#include "reliability_child.h"
#include "reference_values.h"
#include "snapshot_in_frame.h"
#include "test_support.h"

namespace velmo {
namespace {

using testing::ComposeFrames;
using testing::GifRead;
using testing::ReadGif;
using testing::RunHeadless;

struct ProgramCase {
  std::string name;
  std::string keys;
  long lastRead = 0;
  int textBackground = -1;  // the text screen's one background colour, when it ends on one
};

void PrintTo(const ProgramCase& testCase, std::ostream* out) { *out << testCase.name; }

class RecordingProgramTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(RecordingProgramTest, RecordingEndsOnTheLastPictureShown) {
  const ProgramCase& c = GetParam();
  const std::string folder = testing::MakeTempDirectory("recording-" + c.name);
  const testing::ProgramRun run =
      RunHeadless(c.name,
                  {{"VELMO_KEYS", c.keys},
                   {"VELMO_CLOCK", "12:00:00.00"},
                   {"VELMO_SNAP", std::to_string(c.lastRead) + ":last.png"},
                   {"VELMO_RECORD", "run.gif"}},
                  folder);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const GifRead gif = ReadGif(folder + "/run.gif");
  ASSERT_TRUE(gif.ok);
  EXPECT_EQ(gif.width, 720);  // the recording's 4:3 frame
  EXPECT_EQ(gif.height, 540);
  EXPECT_EQ(gif.palette, std::vector<Rgb>(testing::kVgaDefaultPalette.begin(), testing::kVgaDefaultPalette.end()));
  ASSERT_GE(gif.frames.size(), 2U);
  for (const testing::GifFrameRead& frame : gif.frames) EXPECT_GE(frame.delayHundredths, 2);
  const IndexedImage last = testing::ReadIndexedPng(folder + "/last.png");
  EXPECT_EQ(testing::SnapshotMismatch(ComposeFrames(gif, gif.frames.size() - 1), last, c.textBackground), "");
  EXPECT_FALSE(std::filesystem::exists(folder + "/run.gif.partial"));
}

INSTANTIATE_TEST_SUITE_P(Programs, RecordingProgramTest,
                         ::testing::Values(ProgramCase{"velmo1", "61:x", 61, 1}, ProgramCase{"velmo2", "40:x", 40},
                                           ProgramCase{"velmo3", "200:q", 200}),
                         testing::CaseName{});

// A marquee step takes longer than the shortest frame on the reference PC, so every step is a
// frame: 30 steps (two reads each) and the one the first refresh shows, within the first step's
// pause, after its row was printed and the cursor hidden.
TEST(RecordingProgram, Velmo1RecordsEveryMarqueeStep) {
  const std::string folder = testing::MakeTempDirectory("recording-steps");
  const testing::ProgramRun run = RunHeadless("velmo1", {{"VELMO_KEYS", "61:x"}, {"VELMO_RECORD", "run.gif"}}, folder);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const GifRead gif = ReadGif(folder + "/run.gif");
  ASSERT_TRUE(gif.ok);
  ASSERT_EQ(gif.frames.size(), 1U + 30U);
  // Every step after the first changes row 13 only: lines 192 to 207 of 400, 259.2 to 280.8 of
  // the 540 of the frame (no cursor is left at the top left).
  for (std::size_t i = 1; i < gif.frames.size(); ++i) {
    EXPECT_GE(gif.frames[i].rect.top, 259) << "frame " << i << " changes row 13 only";
    EXPECT_LE(gif.frames[i].rect.top + gif.frames[i].rect.height, 281) << "frame " << i << " changes row 13 only";
  }
}

struct BadRecordingCase {
  std::string name;
  std::string value;
  std::string message;
};

void PrintTo(const BadRecordingCase& testCase, std::ostream* out) { *out << testCase.name; }

class BadRecordingTest : public ::testing::TestWithParam<BadRecordingCase> {};

TEST_P(BadRecordingTest, EndsWithStatus2BeforeTheDisplayIsTouched) {
  const BadRecordingCase& c = GetParam();
  const std::string folder = testing::MakeTempDirectory("recording-bad-" + c.name);
  const testing::ProgramRun run = RunHeadless("velmo1", {{"VELMO_KEYS", "3:x"}, {"VELMO_RECORD", c.value}}, folder);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.standardError, "velmo1: VELMO_RECORD: " + c.message + "\n");
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

INSTANTIATE_TEST_SUITE_P(
    Values, BadRecordingTest,
    ::testing::Values(
        BadRecordingCase{"NotGif", "run.png", "'run.png' is not a path ending in .gif"},
        BadRecordingCase{"OnlySuffix", ".gif", "'.gif' is not a path ending in .gif"},
        BadRecordingCase{"Empty", "", "'' is not a path ending in .gif"},
        BadRecordingCase{"MissingFolder", "missing/run.gif", "cannot write 'missing/run.gif': No such file or directory"}),
    testing::CaseName{});

// The file may grow to 8 KiB only, and writing past that fails (SIGXFSZ ignored): the recording
// fails during the run, which ends it with status 2, leaving neither the recording nor its
// temporary file.
TEST(RecordingProgram, RecordingThatFailsDuringTheRunEndsWithStatus2) {
  const std::string folder = testing::MakeTempDirectory("recording-full");
  testing::ChildOptions options{"velmo1", folder, {{"VELMO_KEYS", "300:x"}, {"VELMO_RECORD", "run.gif"}}};
  options.fileSizeLimit = 8 * 1024;
  const testing::ChildRun run = testing::RunChild(options);
  ASSERT_TRUE(WIFEXITED(run.waitStatus)) << run.Describe();
  EXPECT_EQ(WEXITSTATUS(run.waitStatus), 2);
  EXPECT_EQ(run.standardError.rfind("velmo1: VELMO_RECORD: cannot write 'run.gif': ", 0), 0U) << run.standardError;
  EXPECT_FALSE(std::filesystem::exists(folder + "/run.gif"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/run.gif.partial"));
}

TEST(RecordPathSetting, AnyPathEndingInGif) {
  for (const char* path : {"run.gif", "RUN.GIF", "some/folder/x.Gif", "/tmp/a b.gif"}) {
    EXPECT_EQ(ParseRecordPath(path), path);
  }
}

// A run killed (SIGKILL, which nothing can catch) leaves no file under the recording's name.
TEST(RecordingProgram, KilledRunLeavesNoRecording) {
  const std::string folder = testing::MakeTempDirectory("recording-cut");
  testing::ChildOptions options{"velmo1", folder, {{"VELMO_RECORD", "run.gif"}, {"VELMO_KEYS", "100000000:x"}}};
  options.signalAfterMs = 500;
  options.signalNumber = SIGKILL;
  const testing::ChildRun run = testing::RunChild(options);
  EXPECT_TRUE(WIFSIGNALED(run.waitStatus) && WTERMSIG(run.waitStatus) == SIGKILL)
      << "velmo1 runs until a key, so it was killed: " << run.Describe();
  EXPECT_FALSE(std::filesystem::exists(folder + "/run.gif"));
}

}  // namespace
}  // namespace velmo
