// A recording whose folder is moved (renamed) while the program runs: the recording is completed
// in the folder where it now is, under its name, and no temporary file is left anywhere.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <set>

#include "recording_gif_reader.h"
#include "test_support.h"
#include "wait_until.h"
#include "window_test_support.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Every file under `folder`, as paths relative to it.
std::set<std::string> FilesUnder(const std::string& folder) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.insert(std::filesystem::relative(entry.path(), folder).string());
  }
  return files;
}

bool PartialIn(const std::string& folder) {
  for (const std::string& file : FilesUnder(folder)) {
    if (file.find(".partial") != std::string::npos) return true;
  }
  return false;
}

TEST(MovedFolderTest, TheRecordingIsCompletedWhereItsFolderNowIs) {
  const std::string folder = testing::MakeTempDirectory("moved-folder");
  std::filesystem::create_directories(folder + "/recordings");
  testing::live::ChildProcess program(
      testing::live::Binary("velmo1"),
      {folder,
       {{"VELMO_HOST", "headless"},
        {"VELMO_SPEED", "1"},
        {"VELMO_KEYS", "100000:q"},
        {"VELMO_RECORD", "recordings/run.gif"},
        {"VELMO_SNAP", "2:first.txt"}},
       false});
  // The run's second read comes once the recording is begun: the temporary file seen before it
  // may be the check, made before the start, that the recording can be written at all.
  ASSERT_TRUE(testing::WaitUntil([&] { return std::filesystem::exists(folder + "/first.txt"); }))
      << "the run never reached its second read: " << program.StandardError();
  ASSERT_TRUE(PartialIn(folder + "/recordings")) << "the recording was never begun: " << program.StandardError();

  std::filesystem::rename(folder + "/recordings", folder + "/moved");
  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitFor(testing::kPatience), 128 + SIGTERM) << program.StandardError();
  EXPECT_EQ(FilesUnder(folder), (std::set<std::string>{".child-stderr", "first.txt", "moved/run.gif"})) << program.StandardError();
  const testing::GifRead gif = testing::ReadGif(folder + "/moved/run.gif");
  EXPECT_TRUE(gif.ok);
  EXPECT_GE(gif.frames.size(), 1U);
}

}  // namespace
}  // namespace velmo
