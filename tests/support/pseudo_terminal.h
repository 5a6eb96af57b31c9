// A pseudo-terminal for the tests that run a program as a terminal would: the test plays the
// terminal on the master side, and keeps the slave side open to read the modes it is left in.
#pragma once

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace velmo::testing {

class PseudoTerminal {
 public:
  PseudoTerminal(int rows, int columns) {
    const struct winsize size = Size(rows, columns);
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;
  ~PseudoTerminal() {
    CloseMaster();
    ::close(slave_);
  }

  // In a forked child: a session of its own, with this terminal as its controlling terminal.
  void BecomeControlling() const {
    ::close(master_);
    ::setsid();
    ::ioctl(slave_, TIOCSCTTY, 0);
  }
  // The same, with the terminal as standard input, output and error too.
  void AttachStandardStreams() const {
    BecomeControlling();
    ::dup2(slave_, 0);
    ::dup2(slave_, 1);
    ::dup2(slave_, 2);
  }

  // Appends what came within `timeoutMs` to the output: the bytes read, 0 when nothing came,
  // -1 when the program's side is closed (or the test closed the master).
  long ReadSome(int timeoutMs) {
    if (master_ < 0) return -1;
    struct pollfd master {master_, POLLIN, 0};
    if (::poll(&master, 1, timeoutMs) <= 0) return 0;
    char buffer[8192];
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got <= 0) return -1;
    output_.append(buffer, static_cast<std::size_t>(got));
    return got;
  }
  // Reads until the output from `from` on contains `text` (true) or the time runs out (false).
  bool ReadUntil(const std::string& text, std::chrono::milliseconds limit, std::size_t from = 0) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (output_.find(text, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || ReadSome(50) < 0) return false;
    }
    return true;
  }
  // Types `bytes`; whether all were written.
  bool Write(const std::string& bytes) const {
    return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  void Resize(int rows, int columns) const {
    const struct winsize size = Size(rows, columns);
    ::ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the foreground group
  }
  // The terminal window closes: the program's side hangs up.
  void CloseMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

  [[nodiscard]] int Master() const { return master_; }
  [[nodiscard]] int Slave() const { return slave_; }
  [[nodiscard]] const std::string& Output() const { return output_; }

 private:
  static struct winsize Size(int rows, int columns) {
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    return size;
  }

  int master_ = -1;
  int slave_ = -1;
  std::string output_;
};

}  // namespace velmo::testing
