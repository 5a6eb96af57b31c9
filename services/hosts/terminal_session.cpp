// Terminal take-over and restore. Everything the restore needs is prepared in static storage
// beforehand, so that a signal handler can run it with write() and tcsetattr() alone.
#include "hosts/terminal_session.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace velmo {
namespace {

// Leave synchronized output, reset colours, show the cursor, leave the alternate screen.
constexpr char kRestoreSequence[] = "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr char kTakeOverSequence[] = "\x1b[?1049h\x1b[?25l\x1b[2J";

int terminalInput = -1;
int terminalOutput = -1;
struct termios savedModes {};
struct termios rawModes {};
std::atomic<bool> terminalTaken{false};
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t resumed = 0;

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};

void WriteAll(const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(terminalOutput, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

void EnterProgramModes() {
  ::tcsetattr(terminalInput, TCSANOW, &rawModes);
  WriteAll(kTakeOverSequence, sizeof kTakeOverSequence - 1);
  terminalTaken.store(true);
}

// Restores the terminal, then lets the signal do what it would have done.
void OnEndingSignal(int signalNumber) {
  const int savedErrno = errno;
  RestoreTerminal();
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
  errno = savedErrno;
}

void OnStop(int) {
  const int savedErrno = errno;
  RestoreTerminal();
  ::signal(SIGTSTP, SIG_DFL);
  ::raise(SIGTSTP);
  errno = savedErrno;
}

void OnContinue(int) {
  struct sigaction stop {};
  stop.sa_handler = OnStop;
  ::sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTSTP, &stop, nullptr);
  resumed = 1;
}

void OnResize(int) { resized = 1; }

void Install(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(signalNumber, &action, nullptr);
}

}  // namespace

bool TakeOverTerminal(int inputFd, int outputFd) {
  if (::isatty(inputFd) == 0 || ::isatty(outputFd) == 0) return false;
  if (::tcgetattr(inputFd, &savedModes) != 0) return false;
  terminalInput = inputFd;
  terminalOutput = outputFd;
  rawModes = savedModes;
  // Keys arrive at once and unechoed; Ctrl+C, Ctrl+\ and Ctrl+Z keep their usual signals.
  rawModes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
  rawModes.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | ISTRIP));
  rawModes.c_cc[VMIN] = 0;
  rawModes.c_cc[VTIME] = 0;
  for (const int signalNumber : kEndingSignals) Install(signalNumber, OnEndingSignal, SA_RESETHAND);
  Install(SIGTSTP, OnStop, 0);
  Install(SIGCONT, OnContinue, SA_RESTART);
  Install(SIGWINCH, OnResize, SA_RESTART);
  ::signal(SIGPIPE, SIG_IGN);  // a closed output shows up as a failed write instead
  EnterProgramModes();
  return true;
}

void ResumeTerminal() {
  if (terminalInput >= 0 && !terminalTaken.load()) EnterProgramModes();
}

void RestoreTerminal() {
  if (!terminalTaken.exchange(false)) return;
  WriteAll(kRestoreSequence, sizeof kRestoreSequence - 1);
  ::tcsetattr(terminalInput, TCSADRAIN, &savedModes);
}

bool TakeResized() {
  const bool was = resized != 0;
  resized = 0;
  return was;
}

bool TakeResumed() {
  const bool was = resumed != 0;
  resumed = 0;
  return was;
}

}  // namespace velmo
