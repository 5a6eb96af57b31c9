// The terminal host: cell diff painting, and velmo1 run for real in a
// pseudo-terminal: keys in, cells out, the terminal given back after the end and after SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "display/display.h"
#include "hosts/terminal/painters/text_painter.h"
#include "machine/key_queue.h"
#include "pseudo_terminal.h"
#include "wait_until.h"
#include "test_support.h"

namespace velmo {
namespace {

TEST(TextPainterTest, WritesOnlyTheCellsThatChanged) {
  Display display;
  VisiblePicture picture;
  TerminalTextPainter painter(TerminalColourDepth::kTrueColour);
  std::string first;
  painter.Paint(testing::PictureOf(picture, display), 0, 0, first);
  EXPECT_GT(first.size(), 2000U);  // every cell once
  std::string unchanged;
  painter.Paint(testing::PictureOf(picture, display), 0, 0, unchanged);
  EXPECT_EQ(unchanged, "");
  display.foreground = 14;
  display.background = 1;
  display.PutCharacter(13, 40, 'Q');
  std::string one;
  painter.Paint(testing::PictureOf(picture, display), 0, 0, one);
  // Both colours differ from the last cell's: set without a reset; the cursor goes back home,
  // where the display has it.
  EXPECT_EQ(one, "\x1b[13;40H\x1b[38;2;255;255;85;48;2;0;0;170mQ\x1b[H");
}

// A program running in a pseudo-terminal whose slave side the test keeps, to read its modes.
class PtyProgram {
 public:
  PtyProgram(const std::string& program, const std::vector<std::string>& environment, int rows = 25,
             int columns = 80)
      : terminal_(rows, columns) {
    ::tcgetattr(terminal_.Slave(), &before_);
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      terminal_.AttachStandardStreams();
      ::setenv("VELMO_HOST", "terminal", 1);
      for (const std::string& setting : environment) ::putenv(const_cast<char*>(setting.c_str()));
      const std::string binary = std::string(VELMO_BIN_DIR) + "/" + program;
      ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      std::_Exit(127);
    }
  }
  ~PtyProgram() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Reads output until it contains `text` (true) or the time runs out (false).
  bool ReadUntil(const std::string& text, std::chrono::milliseconds limit = testing::kPatience) {
    return terminal_.ReadUntil(text, limit);
  }
  void Send(const std::string& bytes) { ASSERT_TRUE(terminal_.Write(bytes)); }
  void Signal(int signalNumber) { ::kill(pid_, signalNumber); }
  void Resize(int rows, int columns) { terminal_.Resize(rows, columns); }
  // Waits for the end, reading the rest of the output; returns the wait status.
  int Wait() {
    const auto deadline = std::chrono::steady_clock::now() + testing::kPatience;
    while (status_ < 0 && std::chrono::steady_clock::now() < deadline) {
      terminal_.ReadSome(50);
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    }
    while (terminal_.ReadSome(20) > 0) {
    }
    return status_;
  }
  [[nodiscard]] const std::string& Output() const { return terminal_.Output(); }
  [[nodiscard]] std::string Tail() const {
    const std::string& output = Output();
    return output.substr(output.size() > 400 ? output.size() - 400 : 0);
  }
  [[nodiscard]] bool ModesRestored() const {
    struct termios after {};
    ::tcgetattr(terminal_.Slave(), &after);
    return after.c_lflag == before_.c_lflag && after.c_iflag == before_.c_iflag &&
           after.c_oflag == before_.c_oflag && std::memcmp(after.c_cc, before_.c_cc, sizeof after.c_cc) == 0;
  }

 private:
  testing::PseudoTerminal terminal_;
  pid_t pid_ = -1;
  int status_ = -1;
  struct termios before_ {};
};

constexpr const char* kRestore = "\x1b[?25h\x1b[?1049l";

TEST(TerminalHostTest, Velmo1DrawsItsCellsEndsOnAKeyAndGivesTheTerminalBack) {
  PtyProgram program("velmo1", {"TERM=xterm-256color", "COLORTERM=truecolor"});
  ASSERT_TRUE(program.ReadUntil("Torvianel")) << program.Tail();
  EXPECT_NE(program.Output().find("\x1b[?1049h"), std::string::npos);              // alternate screen
  EXPECT_NE(program.Output().find("38;2;170;170;170;48;2;0;0;170m"), std::string::npos);  // grey on blue
  program.Send("\x1b[A");  // an arrow key is a key too
  const int status = program.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(program.Output().rfind(kRestore), std::string::npos);
  EXPECT_TRUE(program.ModesRestored());
}

TEST(TerminalHostTest, SigtermGivesTheTerminalBackAndEndsByTheSignal) {
  PtyProgram program("velmo1", {"TERM=xterm"});
  ASSERT_TRUE(program.ReadUntil("Torvianel")) << program.Tail();
  program.Signal(SIGTERM);
  const int status = program.Wait();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_NE(program.Output().rfind(kRestore), std::string::npos);
  EXPECT_TRUE(program.ModesRestored());
}

// The host controls as xterm sends them (Ctrl+F2 \e[12;5~, Ctrl+F8 \e[19;5~): the status line
// over the screen, a pause that keeps the keys from velmo1 (any key would end it), and a signal
// that still ends the paused run.
TEST(TerminalHostTest, TheControlKeysAreTheHostsAndAPausedRunStillEndsByASignal) {
  PtyProgram program("velmo1", {"TERM=xterm-256color", "COLORTERM=truecolor"});
  ASSERT_TRUE(program.ReadUntil("Torvianel")) << program.Tail();
  program.Send("\x1b[12;5~");
  ASSERT_TRUE(program.ReadUntil("terminal: text, 24-bit colour | speed 1x | running | not recording")) << program.Tail();
  program.Send("\x1b[19;5~");
  ASSERT_TRUE(program.ReadUntil("| paused |")) << program.Tail();
  program.Send("\x1b[21;5~");  // Ctrl+F10 while paused: faster, and still paused
  ASSERT_TRUE(program.ReadUntil("speed 2x | paused")) << program.Tail();
  program.Signal(SIGTERM);
  const int status = program.Wait();
  ASSERT_TRUE(WIFSIGNALED(status)) << "a control key ended velmo1, or the signal did not: " << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(program.ModesRestored());
}

TEST(TerminalHostTest, ATerminalTooSmallAsksForALargerOneAndRedrawsWhenResized) {
  PtyProgram program("velmo1", {"TERM=xterm"}, 20, 60);
  ASSERT_TRUE(program.ReadUntil("at least 80x25")) << program.Tail();
  program.Resize(25, 80);
  ASSERT_TRUE(program.ReadUntil("Torvianel")) << program.Tail();
  program.Send("q");
  const int status = program.Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace velmo
