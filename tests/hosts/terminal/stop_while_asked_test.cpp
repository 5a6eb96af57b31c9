// Ctrl+Z typed while the terminal is still answering what pictures it shows, arriving in the
// same read as the answer (the timing that used to leave the program reading a whole line of
// the terminal it had given back). Either as a session's leader, whose stop the system discards
// (xterm -e, ssh -t), or as a job of a small shell that brings it straight back to the
// foreground: the terminal is given back, taken again, asked again, and the answer, keys and
// Ctrl+C all work after.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <thread>

#include "pseudo_terminal.h"
#include "test_support.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;

constexpr char kQuestionEnd[] = "\x1b[c";
constexpr char kSixelAnswer[] = "\x1b[6;17;8t\x1b[?62;4c";
constexpr char kGivenBack[] = "\x1b[?1049l";
constexpr char kTakenAgain[] = "\x1b[?1049h";
constexpr char kSixelPicture[] = "\x1bPq\"1;1;";

[[noreturn]] void ExecProgram(const std::string& folder) {
  if (::chdir(folder.c_str()) != 0) std::_Exit(126);
  ::setenv("VELMO_HOST", "terminal", 1);
  ::setenv("TERM", "xterm-256color", 1);
  ::setenv("VELMO_TERMINAL_GRAPHICS", "auto", 1);
  for (const char* unset : {"TMUX", "STY", "VTE_VERSION", "TERM_PROGRAM", "WT_SESSION", "COLORTERM"}) ::unsetenv(unset);
  const std::string binary = std::string(VELMO_BIN_DIR) + "/velmo3";
  ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
  std::_Exit(127);
}

// A shell's job control at its smallest: the program in a process group of its own in the
// foreground; each time it stops, the shell takes the terminal, then gives it back and
// continues it (`fg`). It ends as the program ended.
[[noreturn]] void RunUnderShell(const std::string& folder) {
  const pid_t job = ::fork();
  if (job == 0) {
    ::setpgid(0, 0);
    ExecProgram(folder);
  }
  ::setpgid(job, job);
  ::signal(SIGTTOU, SIG_IGN);
  ::tcsetpgrp(0, job);
  for (;;) {
    int status = 0;
    if (::waitpid(job, &status, WUNTRACED) != job) std::_Exit(125);
    if (WIFSTOPPED(status)) {
      ::tcsetpgrp(0, ::getpgrp());
      ::tcsetpgrp(0, job);
      ::kill(-job, SIGCONT);
      continue;
    }
    if (WIFEXITED(status)) std::_Exit(WEXITSTATUS(status));
    ::signal(WTERMSIG(status), SIG_DFL);
    ::kill(::getpid(), WTERMSIG(status));
    std::_Exit(124);
  }
}

struct StopCase {
  const char* name;
  bool underShell;
  const char* endKey;
  int endSignal;  // 0: exits with status 0
};

void PrintTo(const StopCase& testCase, std::ostream* out) { *out << testCase.name; }

class StopWhileAsked : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopWhileAsked, GivesTheTerminalBackTakesItAgainAndAsksAgain) {
  const StopCase& c = GetParam();
  testing::PseudoTerminal terminal(30, 100);
  struct termios before {};
  ::tcgetattr(terminal.Slave(), &before);
  const std::string folder = testing::MakeTempDirectory(std::string("stop-asked-") + c.name);
  std::filesystem::copy_file(std::string(VELMO_BIN_DIR) + "/../share/velmo.qbf", folder + "/velmo.qbf");
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    terminal.AttachStandardStreams();
    if (c.underShell) RunUnderShell(folder);
    ExecProgram(folder);
  }
  ASSERT_TRUE(terminal.ReadUntil(kQuestionEnd, 20s)) << "the question was never asked";
  std::size_t from = terminal.Output().size();
  ASSERT_TRUE(terminal.Write(std::string("\x1a") + kSixelAnswer));
  EXPECT_TRUE(terminal.ReadUntil(kGivenBack, 10s, from)) << "the terminal given back for the stop";
  from = terminal.Output().find(kGivenBack, from);
  EXPECT_TRUE(terminal.ReadUntil(kTakenAgain, 10s, from)) << "taken again after the stop";
  EXPECT_TRUE(terminal.ReadUntil(kQuestionEnd, 10s, from)) << "asked again";
  ASSERT_TRUE(terminal.Write(kSixelAnswer));
  EXPECT_TRUE(terminal.ReadUntil(kSixelPicture, 10s, from)) << "the second answer chose the picture";
  ASSERT_TRUE(terminal.Write(c.endKey));

  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (::waitpid(child, &status, WNOHANG) != child) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      FAIL() << "still running 10 s after the end key; the terminal was sent: "
             << terminal.Output().substr(terminal.Output().size() > 200 ? terminal.Output().size() - 200 : 0);
    }
    terminal.ReadSome(20);
  }
  if (c.endSignal == 0) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.endSignal) << "wait status " << status;
  }
  struct termios after {};
  ::tcgetattr(terminal.Slave(), &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag) << "the modes given back";
  EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, StopWhileAsked,
                         ::testing::Values(StopCase{"LeaderThenKey", false, "q", 0},
                                           StopCase{"LeaderThenCtrlC", false, "\x03", SIGINT},
                                           StopCase{"JobThenKey", true, "q", 0},
                                           StopCase{"JobThenCtrlC", true, "\x03", SIGINT}),
                         testing::CaseName());

}  // namespace
}  // namespace velmo
