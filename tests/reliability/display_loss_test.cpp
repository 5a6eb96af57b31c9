// The window host when its display server goes away under a running program, politely
// (SIGTERM) or at once (SIGKILL), while drawing or while waiting in the error ending: a clear
// message on standard error and status 1, never a hang. Skipped without Xvfb and xdotool.
#include <gtest/gtest.h>

#include <ostream>

#include "font_test_records.h"
#include "test_support.h"
#include "window_test_support.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;

struct LossCase {
  const char* name;
  const char* program;
  int serverSignal;
  bool inErrorEnding;  // velmo3 with a font whose "P" starts at record 0
};

void PrintTo(const LossCase& testCase, std::ostream* out) { *out << testCase.name; }

class DisplayLoss : public ::testing::TestWithParam<LossCase> {};

TEST_P(DisplayLoss, EndsWithAMessageAndStatusOne) {
  for (const char* tool : {"Xvfb", "xdotool"}) {
    if (!testing::live::CommandExists(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const LossCase& loss = GetParam();
  testing::live::XvfbServer server("1024x768x24");
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const std::string folder = testing::MakeTempDirectory(std::string("display-loss-") + loss.name);
  if (loss.inErrorEnding) testing::WriteFontFailingAtP(folder + "/velmo.qbf");
  testing::live::ChildProcess program(testing::live::Binary(loss.program),
                                      {folder, {{"DISPLAY", server.Display()}, {"VELMO_HOST", "window"}}, false});
  ASSERT_FALSE(testing::live::FindWindow(server.Display(), loss.program).empty()) << program.StandardError();
  std::this_thread::sleep_for(300ms);  // into its loop, or into the error ending's wait
  ASSERT_TRUE(program.Running()) << program.StandardError();
  server.Stop(loss.serverSignal);
  EXPECT_EQ(program.WaitFor(testing::kPatience), 1) << program.StandardError();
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
