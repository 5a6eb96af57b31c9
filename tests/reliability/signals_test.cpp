// The terminal under signals, for real: each program runs as the foreground job of a pseudo-
// terminal under a small job-control parent, and is signalled, stopped, resized or cut off.
// After every ending the terminal must be as found: main screen, cursor shown, `stty -g` equal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "font_test_records.h"
#include "recording_gif_reader.h"
#include "pseudo_terminal.h"
#include "wait_until.h"
#include "test_support.h"

namespace velmo {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr const char* kFrameEnd = "\x1b[?2026l";
constexpr const char* kTakeOver = "\x1b[?1049h";
constexpr auto kPatience = testing::kPatience;  // the suite's generous deadline for what a program must do

struct JobOptions {
  std::string program;
  std::string workDirectory;
  std::vector<std::string> environment = {};
  int rows = 25;
  int columns = 80;
  std::vector<int> ignoredSignals = {};  // ignored from the start, as nohup does with SIGHUP
  std::string errorPath = {};   // standard error to this file instead of the terminal
};

// Sets modes a fresh terminal does not have, so that a restore to defaults shows.
void SetUnusualModes(int terminal) {
  struct termios modes {};
  ::tcgetattr(terminal, &modes);
  modes.c_cc[VERASE] = 0x08;
  modes.c_lflag &= static_cast<tcflag_t>(~ECHOCTL);
  modes.c_iflag |= IXANY;
  ::tcsetattr(terminal, TCSANOW, &modes);
}

// The job-control parent: leads the terminal's session, puts the program in a foreground process
// group of its own (so that SIGTSTP can stop it, as under a shell) and reports each wait status.
[[noreturn]] void RunSessionLeader(const JobOptions& options, const testing::PseudoTerminal& terminal, int statusPipe) {
  terminal.BecomeControlling();
  const int slave = terminal.Slave();
  ::signal(SIGHUP, SIG_IGN);
  ::signal(SIGTTOU, SIG_IGN);
  const pid_t program = ::fork();
  if (program == 0) {
    ::setpgid(0, 0);
    for (const int signalNumber : {SIGTERM, SIGINT, SIGQUIT, SIGTSTP, SIGTTOU}) ::signal(signalNumber, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    for (const int signalNumber : options.ignoredSignals) ::signal(signalNumber, SIG_IGN);
    const struct rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);  // a fault leaves no core file in the run's folder
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    const int errors = options.errorPath.empty() ? slave : ::open(options.errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(errors, 2);
    if (::chdir(options.workDirectory.c_str()) != 0) std::_Exit(126);
    ::setenv("VELMO_HOST", "terminal", 1);
    ::setenv("TERM", "xterm-256color", 1);
    for (const std::string& setting : options.environment) ::putenv(const_cast<char*>(setting.c_str()));
    const std::string binary = std::string(VELMO_BIN_DIR) + "/" + options.program;
    ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  ::setpgid(program, program);
  ::tcsetpgrp(slave, program);
  [[maybe_unused]] ssize_t sent = ::write(statusPipe, &program, sizeof program);
  for (;;) {
    int status = 0;
    if (::waitpid(program, &status, WUNTRACED | WCONTINUED) != program) {
      if (errno == EINTR) continue;
      std::_Exit(1);
    }
    sent = ::write(statusPipe, &status, sizeof status);
    if (WIFEXITED(status) || WIFSIGNALED(status)) std::_Exit(0);
  }
}

class TerminalJob {
 public:
  explicit TerminalJob(const JobOptions& options) : terminal_(options.rows, options.columns) {
    SetUnusualModes(terminal_.Slave());
    modesBefore_ = StttyModes();
    int statusPipe[2];
    if (::pipe(statusPipe) != 0) throw std::runtime_error("pipe");
    std::fflush(nullptr);
    leader_ = ::fork();
    if (leader_ == 0) {
      ::close(statusPipe[0]);
      RunSessionLeader(options, terminal_, statusPipe[1]);
    }
    ::close(statusPipe[1]);
    statuses_ = statusPipe[0];
    if (::read(statuses_, &program_, sizeof program_) != sizeof program_) throw std::runtime_error("no program");
  }
  TerminalJob(const TerminalJob&) = delete;
  TerminalJob& operator=(const TerminalJob&) = delete;
  ~TerminalJob() {
    if (!ended_) ::kill(program_, SIGKILL);
    ::waitpid(leader_, nullptr, 0);
    ::close(statuses_);
  }

  // Reads output until the part from `from` on contains `text`.
  bool ReadUntil(const std::string& text, std::size_t from = 0) { return terminal_.ReadUntil(text, kPatience, from); }
  // Reads until the program's next wait status, or nullopt after kPatience. Without
  // `readingOutput` the terminal is not read meanwhile, so the program's writes fill it and block.
  std::optional<int> NextStatus(bool readingOutput = true) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      struct pollfd ends[] = {{statuses_, POLLIN, 0}};
      if (::poll(ends, 1, 0) > 0) {
        int status = 0;
        if (::read(statuses_, &status, sizeof status) != sizeof status) return std::nullopt;
        ended_ = WIFEXITED(status) || WIFSIGNALED(status);
        if (ended_) Drain();
        return status;
      }
      if (!readingOutput || ReadSome(20) < 0) ::usleep(20'000);
    }
    return std::nullopt;
  }
  // Reads what is still coming, until the output is quiet for a moment or for at most a second
  // of a program that draws all the time.
  void Drain() {
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    while (ReadSome(100) > 0 && Clock::now() < deadline) {
    }
  }
  // Whether the program draws nothing for `quiet` in a row, within kPatience.
  bool BecomesQuiet(milliseconds quiet) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      const auto start = Clock::now();
      while (ReadSome(10) == 0) {
        if (Clock::now() - start >= quiet) return true;
      }
    }
    return false;
  }
  void Send(const std::string& bytes) { ASSERT_TRUE(terminal_.Write(bytes)); }
  void Signal(int signalNumber) { ::kill(program_, signalNumber); }
  void Resize(int rows, int columns) { terminal_.Resize(rows, columns); }
  // The terminal window closes: the slave side hangs up.
  void CloseTerminal() { terminal_.CloseMaster(); }

  [[nodiscard]] const std::string& Output() const { return terminal_.Output(); }
  [[nodiscard]] std::string Tail() const {
    const std::string& output = Output();
    return ::testing::PrintToString(output.substr(output.size() > 300 ? output.size() - 300 : 0));
  }
  [[nodiscard]] const std::string& ModesBefore() const { return modesBefore_; }
  // The terminal's modes as `stty -g` prints them.
  [[nodiscard]] std::string StttyModes() const {
    const std::string command = std::string("stty -g < ") + ::ptsname(terminal_.Master());
    std::FILE* stty = ::popen(command.c_str(), "r");
    std::array<char, 512> line{};
    const bool read = stty != nullptr && std::fgets(line.data(), line.size(), stty) != nullptr;
    if (stty != nullptr) ::pclose(stty);
    return read ? std::string(line.data()) : std::string("stty failed");
  }

 private:
  long ReadSome(int timeoutMs) { return terminal_.ReadSome(timeoutMs); }

  testing::PseudoTerminal terminal_;
  int statuses_ = -1;
  pid_t leader_ = -1;
  pid_t program_ = -1;
  bool ended_ = false;
  std::string modesBefore_;
};

// What the output leaves the terminal showing, judged from the last take-over on: the main
// screen, the cursor shown, attributes reset, and not one byte drawn after the restore.
::testing::AssertionResult GivenBack(const std::string& output) {
  const std::size_t takeOver = output.rfind(kTakeOver);
  if (takeOver == std::string::npos) return ::testing::AssertionFailure() << "never took the terminal over";
  const std::string restore = "\x1b[0m\x1b[?25h\x1b[?1049l";
  const std::size_t restored = output.find(restore, takeOver);
  if (restored == std::string::npos) return ::testing::AssertionFailure() << "no restore after the last take-over";
  const std::string after = output.substr(restored + restore.size());
  if (!after.empty()) return ::testing::AssertionFailure() << "written after the restore: " << ::testing::PrintToString(after);
  return ::testing::AssertionSuccess();
}

std::string DescribeStatus(const std::optional<int>& status) {
  if (!status) return "no status within the time limit";
  if (WIFEXITED(*status)) return "exit " + std::to_string(WEXITSTATUS(*status));
  if (WIFSIGNALED(*status)) return std::string("signal ") + ::strsignal(WTERMSIG(*status));
  if (WIFSTOPPED(*status)) return std::string("stopped by ") + ::strsignal(WSTOPSIG(*status));
  return "continued";
}

// How a signal reaches the program: from outside (kill) or typed on the terminal.
struct EndingCase {
  const char* name;
  const char* program;
  int signalNumber;
  const char* typed;  // the key that makes the terminal send it, or nullptr for kill
};

void PrintTo(const EndingCase& testCase, std::ostream* out) { *out << testCase.name; }

class EndingSignals : public ::testing::TestWithParam<EndingCase> {};

TEST_P(EndingSignals, GiveTheTerminalBackAndEndByTheSignal) {
  const EndingCase& ending = GetParam();
  TerminalJob job({ending.program, testing::MakeTempDirectory(std::string("signal-") + ending.name)});
  ASSERT_TRUE(job.ReadUntil(kFrameEnd)) << job.Tail();
  if (ending.typed != nullptr) {
    job.Send(ending.typed);
  } else {
    job.Signal(ending.signalNumber);
  }
  const std::optional<int> status = job.NextStatus();
  ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == ending.signalNumber) << DescribeStatus(status);
  EXPECT_TRUE(GivenBack(job.Output())) << job.Tail();
  EXPECT_EQ(job.StttyModes(), job.ModesBefore());
}

// velmo1 shows text mode, velmo2 and velmo3 the graphics modes 9 and 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, EndingSignals,
    ::testing::Values(EndingCase{"TermText", "velmo1", SIGTERM, nullptr},
                      EndingCase{"TermGraphics", "velmo3", SIGTERM, nullptr},
                      EndingCase{"HupText", "velmo1", SIGHUP, nullptr},
                      EndingCase{"HupGraphics", "velmo3", SIGHUP, nullptr},
                      EndingCase{"IntTypedText", "velmo1", SIGINT, "\x03"},
                      EndingCase{"IntGraphics", "velmo2", SIGINT, nullptr},
                      EndingCase{"QuitTypedGraphics", "velmo3", SIGQUIT, "\x1c"},
                      EndingCase{"QuitText", "velmo1", SIGQUIT, nullptr},
                      EndingCase{"SegvText", "velmo1", SIGSEGV, nullptr},
                      EndingCase{"SegvGraphics", "velmo2", SIGSEGV, nullptr},
                      EndingCase{"AbrtText", "velmo1", SIGABRT, nullptr},
                      EndingCase{"AbrtGraphics", "velmo3", SIGABRT, nullptr},
                      EndingCase{"IllGraphics", "velmo2", SIGILL, nullptr},
                      EndingCase{"Usr1Text", "velmo1", SIGUSR1, nullptr},
                      EndingCase{"Usr2Graphics", "velmo3", SIGUSR2, nullptr},
                      EndingCase{"AlrmText", "velmo1", SIGALRM, nullptr},
                      EndingCase{"XcpuGraphics", "velmo2", SIGXCPU, nullptr},
                      EndingCase{"VtalrmGraphics", "velmo3", SIGVTALRM, nullptr},
                      EndingCase{"ProfText", "velmo1", SIGPROF, nullptr},
                      EndingCase{"PipeGraphics", "velmo3", SIGPIPE, nullptr},
                      EndingCase{"RealTimeText", "velmo1", SIGRTMIN + 1, nullptr}),
    testing::CaseName());

// The same endings during a recorded run, and the terminal closing (with SIGHUP ignored, as
// under nohup, or not): the run ends as EndProgram does, so the recording is complete under its
// name and the end snapshot is there, with no temporary file left.
struct RecordedCase {
  const char* name;
  const char* program;
  int signalNumber;        // the signal sent or typed; 0 for a closed terminal
  const char* typed;       // the key that makes the terminal send it, or nullptr
  bool hangUpIgnored;      // closed terminal: SIGHUP ignored from the start
};

void PrintTo(const RecordedCase& testCase, std::ostream* out) { *out << testCase.name; }

class RecordedEndings : public ::testing::TestWithParam<RecordedCase> {};

TEST_P(RecordedEndings, KeepTheRecordingAndTheEndSnapshot) {
  const RecordedCase& ending = GetParam();
  const std::string folder = testing::MakeTempDirectory(std::string("recorded-") + ending.name);
  std::filesystem::copy_file(std::string(VELMO_BIN_DIR) + "/../share/velmo.qbf", folder + "/velmo.qbf");
  std::vector<int> ignored;
  if (ending.hangUpIgnored) ignored.push_back(SIGHUP);
  TerminalJob job({ending.program, folder, {"VELMO_RECORD=run.gif", "VELMO_SNAP=end:end.txt"}, 25, 80, ignored,
                   folder + ".stderr"});
  ASSERT_TRUE(job.ReadUntil(kFrameEnd)) << job.Tail();
  ::usleep(300'000);
  if (ending.signalNumber == 0) {
    job.CloseTerminal();
  } else if (ending.typed != nullptr) {
    job.Send(ending.typed);
  } else {
    job.Signal(ending.signalNumber);
  }
  const std::optional<int> status = job.NextStatus();
  ASSERT_TRUE(status) << "still running";
  if (ending.signalNumber != 0) {
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == ending.signalNumber) << DescribeStatus(status);
    EXPECT_TRUE(GivenBack(job.Output())) << job.Tail();
  } else if (ending.hangUpIgnored) {
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << DescribeStatus(status);
  } else {
    EXPECT_TRUE((WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP) || (WIFEXITED(*status) && WEXITSTATUS(*status) == 1))
        << DescribeStatus(status);
  }
  EXPECT_EQ(testing::ReadFile(folder + ".stderr"), "");
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"end.txt", "run.gif", "velmo.qbf"}));
  EXPECT_FALSE(testing::ReadFile(folder + "/end.txt").empty());
  const testing::GifRead gif = testing::ReadGif(folder + "/run.gif");
  EXPECT_TRUE(gif.ok);
  EXPECT_GE(gif.frames.size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordedEndings,
    ::testing::Values(RecordedCase{"IntTypedText", "velmo1", SIGINT, "\x03", false},
                      RecordedCase{"QuitTypedGraphics", "velmo3", SIGQUIT, "\x1c", false},
                      RecordedCase{"TermGraphics", "velmo2", SIGTERM, nullptr, false},
                      RecordedCase{"HupText", "velmo1", SIGHUP, nullptr, false},
                      RecordedCase{"TerminalClosedText", "velmo1", 0, nullptr, false},
                      RecordedCase{"TerminalClosedUnderNohupGraphics", "velmo3", 0, nullptr, true}),
    testing::CaseName());

struct IgnoredCase {
  const char* name;
  int signalNumber;
};

void PrintTo(const IgnoredCase& testCase, std::ostream* out) { *out << testCase.name; }

class IgnoredAtStart : public ::testing::TestWithParam<IgnoredCase> {};

// What the program was started ignoring (nohup, a shell's background job) it goes on ignoring.
TEST_P(IgnoredAtStart, StaysIgnored) {
  const int signalNumber = GetParam().signalNumber;
  TerminalJob job({"velmo1", testing::MakeTempDirectory(std::string("ignored-") + GetParam().name), {}, 25, 80, {signalNumber}});
  ASSERT_TRUE(job.ReadUntil(kFrameEnd)) << job.Tail();
  job.Signal(signalNumber);
  const std::size_t signalledAt = job.Output().size();
  ASSERT_TRUE(job.ReadUntil(kFrameEnd, signalledAt)) << "stopped drawing: " << job.Tail();
  job.Send("q");
  const std::optional<int> status = job.NextStatus();
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeStatus(status);
  EXPECT_TRUE(GivenBack(job.Output())) << job.Tail();
}

INSTANTIATE_TEST_SUITE_P(Cases, IgnoredAtStart,
                         ::testing::Values(IgnoredCase{"Hup", SIGHUP}, IgnoredCase{"Int", SIGINT},
                                           IgnoredCase{"Quit", SIGQUIT}, IgnoredCase{"Term", SIGTERM},
                                           IgnoredCase{"Usr1", SIGUSR1}, IgnoredCase{"Alrm", SIGALRM},
                                           IgnoredCase{"Pipe", SIGPIPE}),
                         testing::CaseName());

struct ProgramCase {
  const char* name;
  const char* program;
};

void PrintTo(const ProgramCase& testCase, std::ostream* out) { *out << testCase.name; }

class StalledTerminal : public ::testing::TestWithParam<ProgramCase> {};

// A terminal that stops reading (a hung window): the program blocks in a write, and SIGTERM must
// still end it at once, the frames it could not take dropped and the terminal given back.
TEST_P(StalledTerminal, SigtermStillEndsTheProgramAndGivesTheTerminalBack) {
  TerminalJob job({GetParam().program, testing::MakeTempDirectory(std::string("stalled-") + GetParam().name)});
  ASSERT_TRUE(job.ReadUntil(kFrameEnd)) << job.Tail();
  ::usleep(1'500'000);  // unread, the terminal's buffer fills
  job.Signal(SIGTERM);
  const std::optional<int> status = job.NextStatus(false);
  ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << DescribeStatus(status);
  EXPECT_TRUE(GivenBack(job.Output())) << job.Tail();
  EXPECT_EQ(job.StttyModes(), job.ModesBefore());
}

INSTANTIATE_TEST_SUITE_P(Cases, StalledTerminal,
                         ::testing::Values(ProgramCase{"Text", "velmo1"}, ProgramCase{"Graphics", "velmo3"}),
                         testing::CaseName());

class StopAndContinue : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(StopAndContinue, GivesTheTerminalBackWhileStoppedAndRedrawsAfter) {
  TerminalJob job({GetParam().program, testing::MakeTempDirectory(std::string("stop-") + GetParam().name)});
  ASSERT_TRUE(job.ReadUntil(kFrameEnd)) << job.Tail();
  job.Send("\x1a");  // Ctrl+Z
  std::optional<int> status = job.NextStatus();
  ASSERT_TRUE(status && WIFSTOPPED(*status) && WSTOPSIG(*status) == SIGTSTP) << DescribeStatus(status);
  job.Drain();
  EXPECT_TRUE(GivenBack(job.Output())) << job.Tail();
  EXPECT_EQ(job.StttyModes(), job.ModesBefore());

  const std::size_t stoppedAt = job.Output().size();
  job.Signal(SIGCONT);
  status = job.NextStatus();
  ASSERT_TRUE(status && WIFCONTINUED(*status)) << DescribeStatus(status);
  ASSERT_TRUE(job.ReadUntil(kTakeOver, stoppedAt)) << job.Tail();
  const std::size_t resumedAt = job.Output().find(kTakeOver, stoppedAt);
  ASSERT_TRUE(job.ReadUntil(kFrameEnd, resumedAt)) << job.Tail();
  // The whole screen again, not the few cells that changed while stopped.
  EXPECT_GT(job.Output().size() - resumedAt, 1500U) << job.Tail();
  EXPECT_NE(job.StttyModes(), job.ModesBefore());  // raw again

  job.Send("q");
  status = job.NextStatus();
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeStatus(status);
  EXPECT_TRUE(GivenBack(job.Output())) << job.Tail();
  EXPECT_EQ(job.StttyModes(), job.ModesBefore());
}

// Stops that land while a frame is being written: the rest of that frame must not follow onto
// the user's screen once the terminal is given back, nor after the continue, before the take-over.
TEST_P(StopAndContinue, NeverDrawOnTheUserScreenWhenStoppedMidFrame) {
  TerminalJob job({GetParam().program, testing::MakeTempDirectory(std::string("stops-") + GetParam().name)});
  ASSERT_TRUE(job.ReadUntil(kFrameEnd)) << job.Tail();
  constexpr int kStops = 25;
  for (int stop = 0; stop < kStops; ++stop) {
    job.Signal(SIGTSTP);
    std::optional<int> status = job.NextStatus();
    ASSERT_TRUE(status && WIFSTOPPED(*status)) << DescribeStatus(status);
    // Every other time the terminal is left unread after the continue, so that the full redraw
    // fills it and the next stop lands in a write that waits; otherwise somewhere in the frames.
    const bool unread = stop % 2 == 0;
    job.Signal(SIGCONT);
    status = job.NextStatus(!unread);
    ASSERT_TRUE(status && WIFCONTINUED(*status)) << DescribeStatus(status);
    ::usleep(static_cast<useconds_t>(unread ? 60'000 : 5'000 + 3'000 * (stop % 7)));
  }
  job.Send("q");
  const std::optional<int> status = job.NextStatus();
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeStatus(status);
  // Take-overs and restores alternate, the last a restore, and nothing comes between a restore
  // and the next take-over. A stop that lands before the program took the terminal again after
  // the previous continue has nothing to give back, so there may be fewer pairs than stops.
  const std::string restore = "\x1b[0m\x1b[?25h\x1b[?1049l";
  const std::string& output = job.Output();
  int pairs = 0;
  for (std::size_t at = output.find(kTakeOver); at != std::string::npos; ++pairs) {
    const std::size_t restored = output.find(restore, at);
    ASSERT_NE(restored, std::string::npos) << "a take-over never given back";
    const std::size_t nextTakeOver = output.find(kTakeOver, at + 1);
    ASSERT_TRUE(nextTakeOver == std::string::npos || restored < nextTakeOver) << "taken over twice";
    const std::size_t end = nextTakeOver == std::string::npos ? output.size() : nextTakeOver;
    EXPECT_EQ(end, restored + restore.size())
        << "drawn on the user's screen: " << ::testing::PrintToString(output.substr(restored + restore.size(), 80));
    at = nextTakeOver;
  }
  EXPECT_GT(pairs, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, StopAndContinue,
                         ::testing::Values(ProgramCase{"Text", "velmo1"}, ProgramCase{"Graphics", "velmo3"}),
                         testing::CaseName());

// The highest row addressed with a cursor position (CSI row;column H) from `from` on.
int HighestRowAddressed(const std::string& output, std::size_t from) {
  int highest = 0;
  for (std::size_t at = output.find("\x1b[", from); at != std::string::npos; at = output.find("\x1b[", at + 2)) {
    std::size_t end = at + 2;
    while (end < output.size() && (std::isdigit(static_cast<unsigned char>(output[end])) != 0 || output[end] == ';')) ++end;
    const std::string parameters = output.substr(at + 2, end - at - 2);
    const std::size_t semicolon = parameters.find(';');
    if (end >= output.size() || output[end] != 'H' || semicolon == std::string::npos || semicolon == 0) continue;
    highest = std::max(highest, std::stoi(parameters.substr(0, semicolon)));
  }
  return highest;
}

class Resize : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(Resize, RedrawsAtTheNewSize) {
  TerminalJob job({GetParam().program, testing::MakeTempDirectory(std::string("resize-") + GetParam().name)});
  ASSERT_TRUE(job.ReadUntil(kFrameEnd)) << job.Tail();
  job.Drain();
  EXPECT_LE(HighestRowAddressed(job.Output(), 0), 25);
  const std::size_t resizedAt = job.Output().size();
  job.Resize(50, 160);
  ASSERT_TRUE(job.ReadUntil("\x1b[2J", resizedAt)) << job.Tail();
  ASSERT_TRUE(job.ReadUntil(kFrameEnd, job.Output().find("\x1b[2J", resizedAt))) << job.Tail();
  job.Drain();
  EXPECT_GT(HighestRowAddressed(job.Output(), resizedAt), 25) << job.Tail();
  job.Send("q");
  const std::optional<int> status = job.NextStatus();
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeStatus(status);
  EXPECT_TRUE(GivenBack(job.Output())) << job.Tail();
}

INSTANTIATE_TEST_SUITE_P(Cases, Resize,
                         ::testing::Values(ProgramCase{"Text", "velmo1"}, ProgramCase{"Graphics", "velmo3"}),
                         testing::CaseName());

struct ClosedCase {
  const char* name;
  const char* program;
  bool inErrorEnding;  // draws once, then waits (its message is pixels, not text, in mode 12)
};

void PrintTo(const ClosedCase& testCase, std::ostream* out) { *out << testCase.name; }

// Waits until the program has drawn and, in the error ending, until it has settled in its wait.
::testing::AssertionResult ReachesItsState(TerminalJob& job, const ClosedCase& closed) {
  if (!job.ReadUntil(kFrameEnd)) return ::testing::AssertionFailure() << "nothing drawn: " << job.Tail();
  if (closed.inErrorEnding && !job.BecomesQuiet(milliseconds(500))) {
    return ::testing::AssertionFailure() << "never settled in the error ending";
  }
  return ::testing::AssertionSuccess();
}

class ClosedTerminal : public ::testing::TestWithParam<ClosedCase> {};

// Under nohup SIGHUP stays ignored, so the program itself finds the terminal gone: at its next
// write (a program drawing all the time) or its next look for a key (the error ending's wait).
// Nothing of its own is said; an error ending's message still is, where standard error goes.
TEST_P(ClosedTerminal, UnderNohupEndsQuietlyWithStatusOne) {
  const ClosedCase& closed = GetParam();
  const std::string folder = testing::MakeTempDirectory(std::string("closed-") + closed.name);
  if (closed.inErrorEnding) testing::WriteFontFailingAtP(folder + "/velmo.qbf");
  const std::string errors = folder + "/.stderr";
  TerminalJob job({closed.program, folder, {}, 25, 80, {SIGHUP}, errors});
  ASSERT_TRUE(ReachesItsState(job, closed));
  job.CloseTerminal();
  const std::optional<int> status = job.NextStatus();
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << DescribeStatus(status);
  EXPECT_EQ(testing::ReadFile(errors), closed.inErrorEnding ? "Bad record number in module velmo3   at address 0000:0015\n" : "");
}

// Otherwise the hang-up signal ends it, and the status says so.
TEST_P(ClosedTerminal, EndsByTheHangUpOrWithStatusOne) {
  const ClosedCase& closed = GetParam();
  const std::string folder = testing::MakeTempDirectory(std::string("hungup-") + closed.name);
  if (closed.inErrorEnding) testing::WriteFontFailingAtP(folder + "/velmo.qbf");
  TerminalJob job({closed.program, folder});
  ASSERT_TRUE(ReachesItsState(job, closed));
  job.CloseTerminal();
  const std::optional<int> status = job.NextStatus();
  ASSERT_TRUE(status) << "still running after the terminal closed";
  EXPECT_TRUE((WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP) || (WIFEXITED(*status) && WEXITSTATUS(*status) == 1))
      << DescribeStatus(status);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosedTerminal,
                         ::testing::Values(ClosedCase{"Drawing", "velmo1", false},
                                           ClosedCase{"WaitingInTheErrorEnding", "velmo3", true}),
                         testing::CaseName());

}  // namespace
}  // namespace velmo
