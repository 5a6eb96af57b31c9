// Terminal take-over and restore. Everything the restore needs is prepared in static storage
// beforehand, so that a signal handler can run it with write(), poll(), tcflush(), tcsetattr()
// and pthread_sigmask() alone.
#include "hosts/terminal/session/session.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <cerrno>
#include <ctime>

#include "hosts/terminal/session/foreground.h"
#include "machine/end_request.h"

namespace velmo {
namespace {

// Cancel any escape sequence a frame was cut off in, leave synchronized output, reset colours,
// show the cursor, leave the alternate screen (which also brings back the cursor's position).
constexpr char kRestoreSequence[] = "\x18\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr char kTakeOverSequence[] = "\x1b[?1049h\x1b[?25l\x1b[2J";
// How long the restore waits for a terminal that does not read its output before it drops the
// output still queued (the modes are set back in any case).
constexpr int kRestoreWaitMs = 150;

// Signals whose default action ends the process, sent from outside (or by a limit); each handler
// blocks the others, so one restore is never cut short by a second signal. The real-time signals
// (SIGRTMIN..SIGRTMAX) end it too.
constexpr int kOutsideEndingSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2,   SIGALRM,
                                         SIGPIPE, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSTKFLT, SIGIO,
                                         SIGPWR};
// Faults: restored, then the default action (a core dump where enabled).
constexpr int kFaultSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

template <typename Each>
void ForEachOutsideEnding(Each each) {
  for (const int signalNumber : kOutsideEndingSignals) each(signalNumber);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) each(signalNumber);
}

int terminalInput = -1;
int terminalOutput = -1;
struct termios savedModes {};
struct termios rawModes {};
std::atomic<bool> terminalTaken{false};
std::atomic<bool> screenTaken{false};  // the alternate screen is on: the restore leaves it
static_assert(std::atomic<bool>::is_always_lock_free, "read and written by signal handlers");
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t resumed = 0;

// The signals held back while the program takes the terminal: the outside endings and the stop,
// so that neither lands half-way. Not SIGTTOU: a job the shell put in the background meanwhile
// must be stopped by the terminal before it changes anything.
sigset_t TakeOverSignals() {
  sigset_t signals;
  ::sigemptyset(&signals);
  ForEachOutsideEnding([&](int signalNumber) { ::sigaddset(&signals, signalNumber); });
  ::sigaddset(&signals, SIGTSTP);
  return signals;
}

// And while it gives the terminal back: SIGTTOU too, so that a restore is never stopped.
sigset_t HandOverSignals() {
  sigset_t signals = TakeOverSignals();
  ::sigaddset(&signals, SIGTTOU);
  return signals;
}

// Holds back the given signals for its lifetime. Async-signal-safe.
class SignalDeferral {
 public:
  explicit SignalDeferral(const sigset_t& signals) { ::pthread_sigmask(SIG_BLOCK, &signals, &previous_); }
  SignalDeferral(const SignalDeferral&) = delete;
  SignalDeferral& operator=(const SignalDeferral&) = delete;
  ~SignalDeferral() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_{};
};

// Writes what the terminal takes within `waitMs` per chunk; false when it failed or stalled.
bool WriteWithin(const char* bytes, std::size_t length, int waitMs) {
  while (length > 0) {
    struct pollfd output {terminalOutput, POLLOUT, 0};
    const int ready = ::poll(&output, 1, waitMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t written = ::write(terminalOutput, bytes, length);
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

// Questions put to the terminal whose answers may still be on their way: read before the
// terminal is given back, so that none reaches the shell as typed input.
std::atomic<bool> answersAwaited{false};
std::atomic<long> questionAskedMs{0};
// The answers of a terminal that said nothing this long after the question are not waited for.
constexpr long kAnswerWindowMs = 1000;
constexpr long kAnswerDrainMs = 300;

long MonotonicMs() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Recognises the device attributes answer ("ESC [ ? digits ; ... c"), the last one asked for,
// byte by byte.
class AttributesAnswerScanner {
 public:
  bool Feed(char byte) {
    switch (state_) {
      case 0: state_ = byte == '\x1b' ? 1 : 0; break;
      case 1: state_ = byte == '[' ? 2 : byte == '\x1b' ? 1 : 0; break;
      case 2: state_ = byte == '?' ? 3 : byte == '\x1b' ? 1 : 0; break;
      default:
        if (byte == 'c') {
          state_ = 0;
          return true;
        }
        state_ = (byte >= '0' && byte <= '9') || byte == ';' ? 3 : byte == '\x1b' ? 1 : 0;
    }
    return false;
  }

 private:
  int state_ = 0;
};

// Reads and drops the terminal's input until the last answer came, for a bounded time.
void DrainAnswers() {
  if (!answersAwaited.exchange(false)) return;
  const long now = MonotonicMs();
  const long end = std::min(now + kAnswerDrainMs, questionAskedMs.load() + kAnswerWindowMs);
  AttributesAnswerScanner scanner;
  for (long left = end - now; left > 0; left = end - MonotonicMs()) {
    struct pollfd input {terminalInput, POLLIN, 0};
    const int ready = ::poll(&input, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (input.revents & POLLIN) == 0) return;
    char buffer[256];
    const ssize_t got = ::read(terminalInput, buffer, sizeof buffer);
    if (got <= 0) return;
    for (ssize_t i = 0; i < got; ++i) {
      if (scanner.Feed(buffer[i])) return;
    }
  }
}

void RestoreWithSignalsHeld() {
  if (!terminalTaken.exchange(false)) return;
  const int savedErrno = errno;
  DrainAnswers();
  if (screenTaken.exchange(false) && !WriteWithin(kRestoreSequence, sizeof kRestoreSequence - 1, kRestoreWaitMs)) {
    // The terminal has stopped reading: drop the drawing it has not taken yet, which only the
    // alternate screen would have shown, so that the restore itself fits.
    ::tcflush(terminalOutput, TCOFLUSH);
    WriteWithin(kRestoreSequence, sizeof kRestoreSequence - 1, kRestoreWaitMs);
  }
  // TCSANOW: the output modes are the user's own throughout, so nothing needs draining first.
  ::tcsetattr(terminalInput, TCSANOW, &savedModes);
  errno = savedErrno;
}

void MakeRawModes() {
  rawModes = savedModes;
  // Keys arrive at once and unechoed; Ctrl+C, Ctrl+\ and Ctrl+Z keep their usual signals.
  rawModes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
  rawModes.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | ISTRIP));
  rawModes.c_cc[VMIN] = 0;
  rawModes.c_cc[VTIME] = 0;
}

// Marked as taken before anything changes, so a signal at any point restores what was done.
void EnterProgramModes() {
  terminalTaken.store(true);
  ::tcsetattr(terminalInput, TCSANOW, &rawModes);
}

void EnterProgramScreen() {
  screenTaken.store(true);
  WriteWithin(kTakeOverSequence, sizeof kTakeOverSequence - 1, kRestoreWaitMs);
}

// Restores the terminal, then lets the signal do what it would have done: it is blocked while
// the handler runs, so the raise takes effect as the handler returns (for a fault, the
// instruction that faulted is not run again first).
void OnEndingSignal(int signalNumber) {
  const int savedErrno = errno;
  RestoreTerminal();
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
  errno = savedErrno;
}

// Gives the terminal back, then stops as SIGTSTP would. `resumed` is set already, so that a stop
// the system discards (an orphaned process group cannot stop) still takes the terminal again.
void OnStop(int) {
  const int savedErrno = errno;
  RestoreTerminal();
  resumed = 1;
  ::signal(SIGTSTP, SIG_DFL);
  ::raise(SIGTSTP);
  errno = savedErrno;
}

void Install(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  action.sa_mask = HandOverSignals();
  ::sigaction(signalNumber, &action, nullptr);
}

void OnContinue(int) {
  Install(SIGTSTP, OnStop, 0);
  resumed = 1;
}

void OnResize(int) { resized = 1; }

bool IgnoredAtStart(int signalNumber) {
  struct sigaction current {};
  return ::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

bool HandledAtStart(int signalNumber) {
  struct sigaction current {};
  return ::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler != SIG_DFL;
}

void InstallEndingHandler(int signalNumber) {
  if (!IgnoredAtStart(signalNumber)) Install(signalNumber, OnEndingSignal, SA_RESETHAND);
}

// An outside ending the program's entry catches already (all but SIGPIPE: the run ends as
// EndProgram does, which gives the terminal back) stays with that handler.
void InstallOutsideEndingHandler(int signalNumber) {
  if (!HandledAtStart(signalNumber)) Install(signalNumber, OnEndingSignal, SA_RESETHAND);
}

// Installed once: a resume takes the terminal again under the same handlers.
void InstallHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  ForEachOutsideEnding(InstallOutsideEndingHandler);
  for (const int signalNumber : kFaultSignals) InstallEndingHandler(signalNumber);
  Install(SIGTSTP, OnStop, 0);
  Install(SIGCONT, OnContinue, SA_RESTART);
  Install(SIGWINCH, OnResize, SA_RESTART);
}

}  // namespace

bool TakeOverKeyboard(int inputFd, int outputFd) {
  if (::isatty(inputFd) == 0 || ::isatty(outputFd) == 0) return false;
  const bool foreground = WaitForForeground(inputFd);
  const SignalDeferral deferral(TakeOverSignals());
  if (::tcgetattr(inputFd, &savedModes) != 0) return false;
  terminalInput = inputFd;
  terminalOutput = outputFd;
  MakeRawModes();
  InstallHandlers();
  // Ending before it ever came forward, the run leaves the terminal as it is.
  if (foreground) EnterProgramModes();
  return true;
}

void TakeOverScreen() {
  const SignalDeferral deferral(TakeOverSignals());
  if (terminalTaken.load() && !screenTaken.load()) EnterProgramScreen();
}

bool TakeOverTerminal(int inputFd, int outputFd) {
  if (!TakeOverKeyboard(inputFd, outputFd)) return false;
  TakeOverScreen();
  return true;
}

void ResumeTerminal() {
  if (terminalInput < 0 || terminalTaken.load()) return;
  if (!WaitForForeground(terminalInput)) return;
  const SignalDeferral deferral(TakeOverSignals());
  if (terminalTaken.load()) return;
  // What the user set while the program was stopped is what the next restore gives back.
  struct termios current {};
  if (::tcgetattr(terminalInput, &current) == 0) {
    savedModes = current;
    MakeRawModes();
  }
  EnterProgramModes();
  EnterProgramScreen();
}

void RestoreTerminal() {
  const SignalDeferral deferral(HandOverSignals());
  RestoreWithSignalsHeld();
}

bool TerminalTaken() { return terminalTaken.load(); }

ssize_t ReadHeldTerminal(char* buffer, std::size_t size) {
  const SignalDeferral deferral(HandOverSignals());
  if (!terminalTaken.load()) {
    errno = EAGAIN;
    return -1;
  }
  return ::read(terminalInput, buffer, size);  // raw modes: returns at once
}

void AwaitAnswers() {
  questionAskedMs.store(MonotonicMs());
  answersAwaited.store(true);
}

void AnswersArrived() { answersAwaited.store(false); }

void AbandonTerminal() {
  RestoreTerminal();
  RequestEndForLostDevice();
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
