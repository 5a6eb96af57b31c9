// A recorded run in a tmux pane, ended as users end it: Ctrl+C and Ctrl+\ typed in the pane, and
// the whole terminal going away (tmux kill-server), also with SIGHUP ignored as under nohup. The
// recording is complete under its name and the end snapshot is there; no temporary file is left.
// Skipped without tmux.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <thread>

#include "recording_gif_reader.h"
#include "test_support.h"
#include "wait_until.h"
#include "window_test_support.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;

struct TmuxCutCase {
  const char* name;
  const char* program;
  const char* keys;  // send-keys, or nullptr for kill-server
  bool hangUpIgnored;
};

void PrintTo(const TmuxCutCase& testCase, std::ostream* out) { *out << testCase.name; }

class TmuxCutShort : public ::testing::TestWithParam<TmuxCutCase> {
 protected:
  void SetUp() override {
    if (!testing::live::CommandExists("tmux")) GTEST_SKIP() << "tmux is not installed";
    const struct rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT leaves no core file in the run's folder
    folder_ = testing::MakeTempDirectory(std::string("tmux-cut-") + GetParam().name);
    std::ofstream(folder_ + ".conf") << "";
    std::filesystem::copy_file(std::string(VELMO_BIN_DIR) + "/../share/velmo.qbf", folder_ + "/velmo.qbf");
    socket_ = testing::ProcessTempPath("tmux.sock");  // the server's own, gone with the test's folders
  }
  void TearDown() override {
    if (!socket_.empty()) Tmux("kill-server");
  }
  testing::live::CommandResult Tmux(const std::string& arguments) {
    return testing::live::RunOnDisplay("", "tmux -S " + socket_ + " -f " + folder_ + ".conf " + arguments);
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(folder_ + "/" + name); }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.insert(entry.path().filename().string());
    return names;
  }

  std::string folder_;
  std::string socket_;
};

TEST_P(TmuxCutShort, KeepsTheRecordingAndTheEndSnapshot) {
  const TmuxCutCase& testCase = GetParam();
  const std::string command = "cd " + folder_ + " && " + (testCase.hangUpIgnored ? "trap '' HUP; " : "") +
                              "exec env VELMO_HOST=terminal TERM=tmux-256color VELMO_RECORD=run.gif "
                              "VELMO_SNAP=2:running.txt,end:end.txt " +
                              testing::live::Binary(testCase.program) + " 2>" + folder_ + ".stderr";
  ASSERT_TRUE(Tmux("new-session -d -s main -x 100 -y 40 \"" + command + "\"").succeeded);
  ASSERT_TRUE(testing::WaitUntil([&] { return Exists("running.txt"); })) << "never ran";
  if (testCase.keys != nullptr) {
    ASSERT_TRUE(Tmux(std::string("send-keys -t main ") + testCase.keys).succeeded);
  } else {
    ASSERT_TRUE(Tmux("kill-server").succeeded);
  }
  // The recording is renamed after the end snapshot is written: the run is over once both are
  // there under their names and nothing else is.
  const std::set<std::string> expected{"end.txt", "run.gif", "running.txt", "velmo.qbf"};
  testing::WaitUntil([&] { return Names() == expected; });
  EXPECT_EQ(Names(), expected);
  const testing::GifRead gif = testing::ReadGif(folder_ + "/run.gif");
  EXPECT_TRUE(gif.ok);
  EXPECT_EQ(testing::ReadFile(folder_ + ".stderr"), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, TmuxCutShort,
                         ::testing::Values(TmuxCutCase{"CtrlCText", "velmo1", "C-c", false},
                                           TmuxCutCase{"CtrlBackslashGraphics", "velmo3", "'C-\\'", false},
                                           TmuxCutCase{"KillServerText", "velmo1", nullptr, false},
                                           TmuxCutCase{"KillServerUnderNohupGraphics", "velmo2", nullptr, true}),
                         testing::CaseName());

}  // namespace
}  // namespace velmo
