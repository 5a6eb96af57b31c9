// A program run on a pseudo-terminal whose other end is a real terminal emulator (libvterm): what
// the program writes lands on the emulator's screen, and the emulator's answers to questions go
// back to the program as a terminal's would.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "pseudo_terminal.h"
#include "terminal_vterm.h"
#include "wait_until.h"

namespace velmo::testing {

class VirtualTerminalRun {
 public:
  // Runs `program` (from the build's bin folder) in `folder` with `environment` added (an empty
  // value unsets), standard input, output and error on the terminal.
  VirtualTerminalRun(const std::string& program, const std::string& folder,
                     const std::map<std::string, std::string>& environment, int rows = 25, int columns = 80)
      : pty_(rows, columns), screen_(rows, columns) {
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      pty_.AttachStandardStreams();
      if (::chdir(folder.c_str()) != 0) std::_Exit(126);
      ::setenv("VELMO_HOST", "terminal", 1);
      for (const auto& [name, value] : environment) {
        if (value.empty()) {
          ::unsetenv(name.c_str());
        } else {
          ::setenv(name.c_str(), value.c_str(), 1);
        }
      }
      const std::string binary = std::string(VELMO_BIN_DIR) + "/" + program;
      ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      std::_Exit(127);
    }
  }
  VirtualTerminalRun(const VirtualTerminalRun&) = delete;
  VirtualTerminalRun& operator=(const VirtualTerminalRun&) = delete;
  ~VirtualTerminalRun() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Passes what the program wrote within `timeoutMs` to the emulator, and its answers back.
  void Pump(int timeoutMs) {
    const std::size_t before = pty_.Output().size();
    if (pty_.ReadSome(timeoutMs) <= 0) return;
    screen_.Feed(std::string_view(pty_.Output()).substr(before));
    const std::string replies = screen_.TakeReplies();
    if (!replies.empty()) pty_.Write(replies);
  }
  // An ended program wrote all it will; what is still in the terminal is passed on at once.
  void PumpWhatIsLeft() {
    for (;;) {
      const std::size_t before = pty_.Output().size();
      if (pty_.ReadSome(0) <= 0) return;
      screen_.Feed(std::string_view(pty_.Output()).substr(before));
    }
  }
  // Pumps until `shown` holds for the screen (true) or the time runs out (false).
  bool PumpUntil(const std::function<bool(const VirtualTerminal&)>& shown,
                 std::chrono::milliseconds limit = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!shown(screen_)) {
      if (Ended()) {
        PumpWhatIsLeft();
        return shown(screen_);
      }
      if (std::chrono::steady_clock::now() > deadline) return shown(screen_);
      Pump(20);
    }
    return true;
  }
  bool PumpUntilText(const std::string& text) {
    return PumpUntil([&](const VirtualTerminal& screen) { return screen.ScreenText().find(text) != std::string::npos; });
  }
  void Type(const std::string& bytes) { pty_.Write(bytes); }
  void Signal(int signalNumber) const { ::kill(pid_, signalNumber); }
  // Waits for the end, passing the rest of the output on; the wait status, -1 if still running.
  int Wait(std::chrono::milliseconds limit = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!Ended() && std::chrono::steady_clock::now() < deadline) Pump(20);
    if (Ended()) PumpWhatIsLeft();
    return status_;
  }

  [[nodiscard]] const VirtualTerminal& Screen() const { return screen_; }
  [[nodiscard]] const std::string& Output() const { return pty_.Output(); }
  [[nodiscard]] const PseudoTerminal& Terminal() const { return pty_; }

 private:
  bool Ended() {
    if (status_ >= 0) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return status_ >= 0;
  }

  PseudoTerminal pty_;
  VirtualTerminal screen_;
  pid_t pid_ = -1;
  int status_ = -1;
};

}  // namespace velmo::testing
