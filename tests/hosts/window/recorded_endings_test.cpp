// A recorded run in the window under Xvfb, cut short: by each ending signal, by the display server
// going away (politely or at once) and by another client destroying the window. Each leaves the
// recording complete under its name and the end snapshot, no temporary file, and the status the
// README gives. Skipped without Xvfb or xdotool.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <thread>

#include "recording_gif_reader.h"
#include "test_support.h"
#include "window_test_support.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::live::ChildOptions;
using testing::live::ChildProcess;

enum class Cut { kSignal, kServerStopped, kServerKilled, kWindowClosed };

struct WindowCutCase {
  const char* name;
  Cut cut;
  int signalNumber;  // for kSignal
  int status;        // as ChildProcess reports it: 128 + n for a signal
  const char* errors;
};

void PrintTo(const WindowCutCase& testCase, std::ostream* out) { *out << testCase.name; }

// The folder's names, without the harness's own dot files.
std::set<std::string> Outputs(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.front() != '.') names.insert(name);
  }
  return names;
}

class WindowCutShort : public ::testing::TestWithParam<WindowCutCase> {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"}) {
      if (!testing::live::CommandExists(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    server_ = std::make_unique<testing::live::XvfbServer>();
    const struct rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT leaves no core file in the run's folder
    ASSERT_TRUE(server_->Running()) << "Xvfb did not start";
    folder_ = testing::MakeTempDirectory(std::string("window-cut-") + GetParam().name);
  }

  std::unique_ptr<testing::live::XvfbServer> server_;
  std::string folder_;
};

TEST_P(WindowCutShort, KeepsTheRecordingAndTheEndSnapshot) {
  const WindowCutCase& testCase = GetParam();
  ChildProcess program(testing::live::Binary("velmo1"),
                       ChildOptions{folder_,
                                    {{"DISPLAY", server_->Display()},
                                     {"VELMO_HOST", "window"},
                                     {"VELMO_RECORD", "run.gif"},
                                     {"VELMO_SNAP", "2:running.txt,end:end.txt"}},
                                    false});
  const std::string window = testing::live::FindWindow(server_->Display(), "velmo1");
  ASSERT_FALSE(window.empty()) << program.StandardError();
  // Running once its second keyboard read came (the window measures how to draw before that).
  ASSERT_TRUE(testing::WaitUntil([&] { return std::filesystem::exists(folder_ + "/running.txt"); }))
      << "no snapshot at the second read: " << program.StandardError();
  switch (testCase.cut) {
    case Cut::kSignal:
      program.Signal(testCase.signalNumber);
      break;
    case Cut::kServerStopped:
      server_->Stop();
      break;
    case Cut::kServerKilled:
      server_->Stop(SIGKILL);
      break;
    case Cut::kWindowClosed:
      ASSERT_TRUE(testing::live::RunOnDisplay(server_->Display(), "xdotool windowclose " + window).succeeded);
      break;
  }
  EXPECT_EQ(program.WaitFor(testing::kPatience), testCase.status) << program.StandardError();
  EXPECT_EQ(program.StandardError(), testCase.errors);
  EXPECT_EQ(Outputs(folder_), (std::set<std::string>{"running.txt", "end.txt", "run.gif"}));
  const testing::GifRead gif = testing::ReadGif(folder_ + "/run.gif");
  EXPECT_TRUE(gif.ok);
  EXPECT_GE(gif.frames.size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowCutShort,
    ::testing::Values(WindowCutCase{"Int", Cut::kSignal, SIGINT, 128 + SIGINT, ""},
                      WindowCutCase{"Term", Cut::kSignal, SIGTERM, 128 + SIGTERM, ""},
                      WindowCutCase{"Hup", Cut::kSignal, SIGHUP, 128 + SIGHUP, ""},
                      WindowCutCase{"Quit", Cut::kSignal, SIGQUIT, 128 + SIGQUIT, ""},
                      WindowCutCase{"DisplayServerStopped", Cut::kServerStopped, 0, 1, "velmo1: the display server went away\n"},
                      WindowCutCase{"DisplayServerKilled", Cut::kServerKilled, 0, 1, "velmo1: the display server went away\n"},
                      WindowCutCase{"WindowDestroyedFromOutside", Cut::kWindowClosed, 0, 1, "velmo1: the window went away\n"}),
    testing::CaseName());

}  // namespace
}  // namespace velmo
