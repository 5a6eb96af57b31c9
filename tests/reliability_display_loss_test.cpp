// The window host when its display server goes away under a running program, politely
// (SIGTERM) or at once (SIGKILL), while drawing or while waiting in the error ending: a clear
// message on standard error and status 1, never a hang. Skipped without Xvfb and xdotool.
#include <gtest/gtest.h>

#include "font_test_records.h"
#include "test_support.h"
#include "window_test_support.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// An Xvfb server of its own, so that the test chooses how it ends.
class DisplayServer {
 public:
  DisplayServer() {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return;
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(pipeFds[0]);
      const int devNull = ::open("/dev/null", O_RDWR);
      ::dup2(devNull, 0);
      ::dup2(devNull, 1);
      ::dup2(devNull, 2);
      const std::string fd = std::to_string(pipeFds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    ::close(pipeFds[1]);
    std::string number;
    struct pollfd ready {pipeFds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&ready, 1, 10000) > 0 && ::read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipeFds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  DisplayServer(const DisplayServer&) = delete;
  DisplayServer& operator=(const DisplayServer&) = delete;
  ~DisplayServer() { End(SIGKILL); }

  [[nodiscard]] const std::string& Display() const { return display_; }
  void End(int signalNumber) {
    if (pid_ <= 0) return;
    ::kill(pid_, signalNumber);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct LossCase {
  const char* name;
  const char* program;
  int serverSignal;
  bool inErrorEnding;  // velmo3 with a font whose "P" starts at record 0
};

class DisplayLoss : public ::testing::TestWithParam<LossCase> {};

TEST_P(DisplayLoss, EndsWithAMessageAndStatusOne) {
  for (const char* tool : {"Xvfb", "xdotool"}) {
    if (!testing::live::CommandExists(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const LossCase& loss = GetParam();
  DisplayServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const std::string folder = testing::MakeTempDirectory(std::string("display-loss-") + loss.name);
  if (loss.inErrorEnding) {
    std::vector<int> records(200, 0);
    testing::SetRecord(records, 1, 1);
    testing::SetRecord(records, testing::TestFont::IndexRecord('P' + 1), 5);
    testing::WriteRecords(folder + "/velmo.qbf", records);
  }
  testing::live::ChildProcess program(testing::live::Binary(loss.program),
                                      {folder, {{"DISPLAY", server.Display()}, {"VELMO_HOST", "window"}}, false});
  ASSERT_FALSE(testing::live::FindWindow(server.Display(), loss.program).empty()) << program.StandardError();
  std::this_thread::sleep_for(300ms);  // into its loop, or into the error ending's wait
  ASSERT_TRUE(program.Running()) << program.StandardError();
  server.End(loss.serverSignal);
  EXPECT_EQ(program.WaitFor(10s), 1) << program.StandardError();
  const std::string message = std::string(loss.program) + ": the display server went away\n";
  EXPECT_NE(program.StandardError().find(message), std::string::npos) << program.StandardError();
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplayLoss,
                         ::testing::Values(LossCase{"Velmo1Killed", "velmo1", SIGKILL, false},
                                           LossCase{"Velmo2Terminated", "velmo2", SIGTERM, false},
                                           LossCase{"Velmo2Killed", "velmo2", SIGKILL, false},
                                           LossCase{"Velmo3Terminated", "velmo3", SIGTERM, false},
                                           LossCase{"Velmo3KilledInTheErrorEnding", "velmo3", SIGKILL, true}),
                         testing::CaseName());

}  // namespace
}  // namespace velmo
