// The programs on a pseudo-terminal as daily use treats them: a terminal that stops reading its
// output (a paused or stuck link) and then gets a key; terminals of any size, from one cell to
// 65535x65535, in every way of drawing the graphics; floods of input of every shape followed by
// the key that ends velmo3.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <thread>

#include "pseudo_terminal.h"
#include "wait_until.h"
#include "test_support.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A program on a pseudo-terminal of its own, the test at the terminal's end.
class TerminalProgram {
 public:
  TerminalProgram(const std::string& program, int rows, int columns, const std::vector<std::string>& environment)
      : terminal_(rows, columns) {
    ::tcgetattr(terminal_.Slave(), &before_);
    folder_ = testing::MakeTempDirectory("real-use-" + program);
    std::filesystem::copy_file(std::string(VELMO_BIN_DIR) + "/../share/velmo.qbf", folder_ + "/velmo.qbf");
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      terminal_.AttachStandardStreams();
      if (::chdir(folder_.c_str()) != 0) std::_Exit(126);
      ::setenv("VELMO_HOST", "terminal", 1);
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("COLORTERM", "truecolor", 1);
      for (const char* unset : {"TMUX", "STY", "VTE_VERSION", "TERM_PROGRAM", "WT_SESSION", "VELMO_TERMINAL_GRAPHICS"}) {
        ::unsetenv(unset);
      }
      for (const std::string& setting : environment) ::putenv(const_cast<char*>(setting.c_str()));
      const std::string binary = std::string(VELMO_BIN_DIR) + "/" + program;
      ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      std::_Exit(127);
    }
  }
  ~TerminalProgram() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Reads what comes for `time`, as a terminal does.
  void ReadFor(std::chrono::milliseconds time) {
    const auto end = Clock::now() + time;
    while (Clock::now() < end && !Ended()) terminal_.ReadSome(10);
    if (Ended()) ReadWhatIsLeft();
  }
  // Types `bytes`, reading the output meanwhile so that neither side waits for the other.
  void Type(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size() && !Ended()) {
      struct pollfd ends[2] = {{terminal_.Master(), POLLOUT, 0}, {terminal_.Master(), POLLIN, 0}};
      ::poll(ends, 2, 50);
      if ((ends[1].revents & POLLIN) != 0) terminal_.ReadSome(0);
      if ((ends[0].revents & POLLOUT) == 0) continue;
      const ssize_t written = ::write(terminal_.Master(), bytes.data() + at, std::min<std::size_t>(bytes.size() - at, 4096));
      if (written > 0) at += static_cast<std::size_t>(written);
    }
  }
  // Waits for the end without reading (false when still running after `limit`).
  bool EndsWithin(std::chrono::milliseconds limit, bool reading) {
    const auto end = Clock::now() + limit;
    while (!Ended() && Clock::now() < end) {
      if (reading) {
        terminal_.ReadSome(10);
      } else {
        std::this_thread::sleep_for(5ms);
      }
    }
    if (reading && Ended()) ReadWhatIsLeft();
    return Ended();
  }
  bool Ended() {
    if (status_ < 0) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    }
    return status_ >= 0;
  }
  // A program that has ended wrote all it will: its last lines (a refusal, the restore) may still
  // wait in the terminal after the end was seen.
  void ReadWhatIsLeft() {
    while (terminal_.ReadSome(0) > 0) {
    }
  }
  [[nodiscard]] int ExitStatus() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
  // The most memory the program has held so far, in KiB (0 when not told).
  [[nodiscard]] long PeakMemoryKb() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
  }
  [[nodiscard]] bool ModesRestored() const {
    struct termios after {};
    ::tcgetattr(terminal_.Slave(), &after);
    return after.c_lflag == before_.c_lflag && after.c_iflag == before_.c_iflag && after.c_oflag == before_.c_oflag &&
           std::memcmp(after.c_cc, before_.c_cc, sizeof after.c_cc) == 0;
  }
  testing::PseudoTerminal& Terminal() { return terminal_; }

 private:
  testing::PseudoTerminal terminal_;
  std::string folder_;
  pid_t pid_ = -1;
  int status_ = -1;
  struct termios before_ {};
};

struct StallCase {
  const char* name;
  const char* program;
  const char* endKey;
};

void PrintTo(const StallCase& testCase, std::ostream* out) { *out << testCase.name; }

class StalledOutput : public ::testing::TestWithParam<StallCase> {};

// The terminal stops reading while the program keeps drawing, until its buffers are full: the
// key still ends it (the wait here proves it is not hung; how soon is measured by hand), and
// what the terminal reads after holds the restore.
TEST_P(StalledOutput, AKeyStillEndsTheProgramAndTheRestoreFollows) {
  const StallCase& c = GetParam();
  TerminalProgram program(c.program, 60, 160, {});
  program.ReadFor(1500ms);
  ASSERT_FALSE(program.Ended());
  // Nothing read: the terminal's buffers fill up until it takes no more output.
  const bool stalled = testing::WaitUntil([&] {
    struct pollfd output {program.Terminal().Slave(), POLLOUT, 0};
    return ::poll(&output, 1, 0) == 0;
  });
  ASSERT_TRUE(stalled) << "the terminal's buffers never filled";
  std::this_thread::sleep_for(500ms);
  ASSERT_FALSE(program.Ended());
  ASSERT_TRUE(program.Terminal().Write(c.endKey));
  EXPECT_TRUE(program.EndsWithin(testing::kPatience, false)) << "ended although its output is not read";
  EXPECT_EQ(program.ExitStatus(), 0);
  const std::size_t before = program.Terminal().Output().size();
  program.ReadFor(300ms);
  while (program.Terminal().ReadSome(50) > 0) {
  }
  EXPECT_NE(program.Terminal().Output().find("\x1b[?1049l", before), std::string::npos) << "the main screen is back";
  EXPECT_TRUE(program.ModesRestored());
}

INSTANTIATE_TEST_SUITE_P(Cases, StalledOutput,
                         ::testing::Values(StallCase{"Velmo1", "velmo1", "x"}, StallCase{"Velmo2", "velmo2", "x"},
                                           StallCase{"Velmo3", "velmo3", "q"}),
                         testing::CaseName());

struct SizeCase {
  const char* name;
  int rows;
  int columns;
  const char* graphics;
  int status;  // 2: refused, the picture cannot fit
};

void PrintTo(const SizeCase& testCase, std::ostream* out) { *out << testCase.name; }

class AnySize : public ::testing::TestWithParam<SizeCase> {};

// velmo3 on terminals from one cell to 65535x65535: a frame costs what the picture holds, so
// memory stays under 64 MiB and q ends it at once.
TEST_P(AnySize, StaysBoundedAndEndsOnQ) {
  const SizeCase& c = GetParam();
  TerminalProgram program("velmo3", c.rows, c.columns, {std::string("VELMO_TERMINAL_GRAPHICS=") + c.graphics});
  program.ReadFor(1200ms);
  if (c.status == 2) {
    EXPECT_TRUE(program.EndsWithin(testing::kPatience, true));
    EXPECT_EQ(program.ExitStatus(), 2);
    EXPECT_NE(program.Terminal().Output().find("does not fit"), std::string::npos) << program.Terminal().Output();
    return;
  }
  ASSERT_FALSE(program.Ended()) << program.Terminal().Output();
#ifndef VELMO_SANITIZED  // the sanitizers' own memory is no measure of the program's
  EXPECT_LT(program.PeakMemoryKb(), 64 * 1024) << "KiB at its peak";
#endif
  ASSERT_TRUE(program.Terminal().Write("q"));
  EXPECT_TRUE(program.EndsWithin(testing::kPatience, true));
  EXPECT_EQ(program.ExitStatus(), 0);
  EXPECT_TRUE(program.ModesRestored());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnySize,
    ::testing::Values(SizeCase{"HalfBlocks1x1", 1, 1, "blocks", 0}, SizeCase{"Sextants1x1", 1, 1, "sextants", 0},
                      SizeCase{"Sixel1x1", 1, 1, "sixel", 2}, SizeCase{"Kitty1x1", 1, 1, "kitty", 2},
                      SizeCase{"HalfBlocks500x200", 200, 500, "blocks", 0},
                      SizeCase{"Sextants500x200", 200, 500, "sextants", 0},
                      SizeCase{"Sixel500x200", 200, 500, "sixel", 0}, SizeCase{"Kitty500x200", 200, 500, "kitty", 0},
                      SizeCase{"HalfBlocks10000x10000", 10000, 10000, "blocks", 0},
                      SizeCase{"Sextants10000x10000", 10000, 10000, "sextants", 0},
                      SizeCase{"Sixel10000x10000", 10000, 10000, "sixel", 0},
                      SizeCase{"Kitty10000x10000", 10000, 10000, "kitty", 0},
                      SizeCase{"HalfBlocks65535x65535", 65535, 65535, "blocks", 0},
                      SizeCase{"Sextants65535x65535", 65535, 65535, "sextants", 0},
                      SizeCase{"Sixel65535x65535", 65535, 65535, "sixel", 0},
                      SizeCase{"Kitty65535x65535", 65535, 65535, "kitty", 0}),
    testing::CaseName());

// The flood is made by its case's test only: made with the cases, its megabytes would be built
// by every process of the suite, each of which runs one test.
struct FloodCase {
  const char* name;
  std::string (*makeFlood)();
};

void PrintTo(const FloodCase& testCase, std::ostream* out) { *out << testCase.name; }

class Flood : public ::testing::TestWithParam<FloodCase> {};

constexpr std::size_t kFloodBytes = 2 << 20;

// Bytes no flood holds: the keys that end velmo3 and those the terminal turns into signals.
std::string RandomBytes() {
  std::mt19937 random(20);
  std::string bytes;
  while (bytes.size() < kFloodBytes) {
    const char byte = static_cast<char>(random() & 0xFF);
    if (byte != 'q' && byte != 'Q' && byte != '\x03' && byte != '\x1a' && byte != '\x1c') bytes += byte;
  }
  return bytes;
}

std::string Repeated(const std::string& piece) {
  std::string bytes;
  while (bytes.size() < kFloodBytes) bytes += piece;
  return bytes;
}

std::string PlainFlood() { return Repeated("abcdefgh"); }
std::string UnterminatedOscFlood() { return "\x1b]" + Repeated("0;title"); }
std::string UnterminatedDcsFlood() { return "\x1bP" + Repeated("1$r"); }
std::string UnterminatedApcFlood() { return "\x1b_" + Repeated("Gi=1"); }
std::string ControlSequenceParametersFlood() { return "\x1b[" + Repeated("1;"); }
std::string FragmentsFlood() { return Repeated("\x1b[1;\x1bO\x1b"); }

// 2 MB of each shape, then a pause and q: velmo3 ends (the time it takes is measured by the
// benchmark of the key decoder; here it only must not hang).
TEST_P(Flood, IsReadThroughAndTheKeyAfterItEndsVelmo3) {
  const std::string flood = GetParam().makeFlood();
  TerminalProgram program("velmo3", 30, 100, {"VELMO_TERMINAL_GRAPHICS=blocks"});
  program.ReadFor(1s);
  program.Type(flood);
  ASSERT_FALSE(program.Ended());
  program.ReadFor(300ms);
  program.Type("q");
  EXPECT_TRUE(program.EndsWithin(testing::kPatience, true)) << "q after the flood";
  EXPECT_EQ(program.ExitStatus(), 0);
  EXPECT_TRUE(program.ModesRestored());
}

INSTANTIATE_TEST_SUITE_P(Cases, Flood,
                         ::testing::Values(FloodCase{"Plain", PlainFlood},
                                           FloodCase{"UnterminatedOsc", UnterminatedOscFlood},
                                           FloodCase{"UnterminatedDcs", UnterminatedDcsFlood},
                                           FloodCase{"UnterminatedApc", UnterminatedApcFlood},
                                           FloodCase{"ControlSequenceParameters", ControlSequenceParametersFlood},
                                           FloodCase{"Fragments", FragmentsFlood},
                                           FloodCase{"Random", RandomBytes}),
                         testing::CaseName());

}  // namespace
}  // namespace velmo

namespace velmo {
namespace {

struct ShrinkCase {
  const char* name;
  const char* graphics;
  std::string whileTooSmall;  // what the terminal is sent once the picture no longer fits
};

void PrintTo(const ShrinkCase& testCase, std::ostream* out) { *out << testCase.name; }

class Shrink : public ::testing::TestWithParam<ShrinkCase> {};

// A sixel terminal of 8x17-pixel cells: at 100x30 the 640x480 picture fits once (800x493
// pixels); made 60x20 (480x323) it does not, and auto draws half blocks while sixel asked for by
// name says why in one line; made large again, the sixel picture is back.
TEST_P(Shrink, APictureThatNoLongerFitsFallsBackOrSaysWhyUntilThereIsRoom) {
  const ShrinkCase& c = GetParam();
  TerminalProgram program("velmo3", 30, 100, {std::string("VELMO_TERMINAL_GRAPHICS=") + c.graphics});
  testing::PseudoTerminal& terminal = program.Terminal();
  ASSERT_TRUE(terminal.ReadUntil("\x1b[c", testing::kPatience)) << "the question";
  ASSERT_TRUE(terminal.Write("\x1b[6;17;8t\x1b[?62;4c"));
  ASSERT_TRUE(terminal.ReadUntil("\x1bPq\"1;1;", testing::kPatience)) << "a sixel picture";
  std::size_t from = terminal.Output().size();
  terminal.Resize(20, 60);
  EXPECT_TRUE(terminal.ReadUntil(c.whileTooSmall, testing::kPatience, from)) << terminal.Output().substr(terminal.Output().size() - 300);
  from = terminal.Output().size();
  terminal.Resize(30, 100);
  EXPECT_TRUE(terminal.ReadUntil("\x1bPq\"1;1;", testing::kPatience, from)) << "the sixel picture again";
  ASSERT_TRUE(terminal.Write("q"));
  EXPECT_TRUE(program.EndsWithin(testing::kPatience, true));
  EXPECT_EQ(program.ExitStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Shrink,
    ::testing::Values(ShrinkCase{"AutoDrawsHalfBlocks", "auto", "\xE2\x96"},
                      // The line, 59 characters a row, from the top.
                      ShrinkCase{"SixelAskedSaysWhy", "sixel",
                                 "\x1b[1;1Hsixel: a 640x480 picture does not fit in the terminal's 480\x1b[2;1Hx323 pixels "
                                 "(choose auto, blocks or sextants)"}),
    testing::CaseName());

}  // namespace
}  // namespace velmo

namespace velmo {
namespace {

// A terminal over a slow link answers a third of a second after the question, when a program
// left to choose would have gone on with half blocks: asked for sixel by name, the program still
// hears its "no" and refuses before it starts.
TEST(SlowAnswer, ToPicturesAskedForByNameIsStillHeard) {
  TerminalProgram program("velmo2", 40, 100, {"VELMO_TERMINAL_GRAPHICS=sixel"});
  testing::PseudoTerminal& terminal = program.Terminal();
  ASSERT_TRUE(terminal.ReadUntil("\x1b[c", testing::kPatience)) << "the question";
  std::this_thread::sleep_for(std::chrono::milliseconds(330));  // the link's delay, not a wait for the program
  ASSERT_TRUE(terminal.Write("\x1b[?62;22c"));
  EXPECT_TRUE(program.EndsWithin(testing::kPatience, true));
  EXPECT_EQ(program.ExitStatus(), 2);
  EXPECT_NE(terminal.Output().find("the terminal answered that it shows no sixel pictures"), std::string::npos)
      << terminal.Output();
}

}  // namespace
}  // namespace velmo
