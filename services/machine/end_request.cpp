// The ending signals' handler and its self-pipe. The handler does three async-signal-safe things:
// it notes the signal, raises the flag every operation looks at, and writes a byte that wakes a
// sleep.
#include "machine/end_request.h"

#include <thread>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#endif

namespace velmo {

volatile std::sig_atomic_t detail::endRequested = 0;

#ifndef __EMSCRIPTEN__
namespace {

// The signals a user or a limit sends to end a program, whose default action ends it. SIGPIPE
// is left out: it comes from the program's own writes (a display server's socket), where the
// host's own ending says more.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM,
                                  SIGXCPU, SIGVTALRM, SIGPROF, SIGSTKFLT, SIGIO,   SIGPWR};

template <typename Each>
void ForEachEndingSignal(Each each) {
  for (const int signalNumber : kEndingSignals) each(signalNumber);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) each(signalNumber);
}

volatile std::sig_atomic_t requestedSignal = 0;
volatile std::sig_atomic_t wakeRead = -1;
volatile std::sig_atomic_t wakeWrite = -1;
std::array<struct sigaction, NSIG> previousActions{};
std::array<bool, NSIG> installed{};

void Wake() {
  const int savedErrno = errno;
  if (wakeWrite >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &byte, 1);  // a full pipe is awake already
  }
  errno = savedErrno;
}

void OnEndingSignal(int signalNumber) {
  if (requestedSignal == 0) requestedSignal = signalNumber;
  detail::endRequested = 1;
  Wake();
}

// Ignored (nohup, a background job) or caught by someone else (a profiler): left as it is.
bool DefaultNow(int signalNumber) {
  struct sigaction current {};
  return ::sigaction(signalNumber, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_DFL;
}

void OpenWakePipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;  // sleeps then only end at their time
  wakeRead = ends[0];
  wakeWrite = ends[1];
}

void CloseWakePipe() {
  const int readEnd = wakeRead;
  const int writeEnd = wakeWrite;
  wakeRead = -1;
  wakeWrite = -1;
  if (readEnd >= 0) ::close(readEnd);
  if (writeEnd >= 0) ::close(writeEnd);
}

}  // namespace

int RequestedSignal() { return requestedSignal; }

bool EndWasRequested() { return EndRequested(); }

void RequestEndForLostDevice() {
  detail::endRequested = 1;
  Wake();
}

void ClearEndRequest() {
  requestedSignal = 0;
  detail::endRequested = 0;
  char bytes[64];
  while (wakeRead >= 0 && ::read(wakeRead, bytes, sizeof bytes) > 0) {
  }
}

int EndRequestDescriptor() { return wakeRead; }

void SleepUntilEndOr(std::chrono::steady_clock::time_point wakeUp) {
  if (wakeRead < 0) {  // no handlers: nothing can ask for the end while it sleeps
    std::this_thread::sleep_until(wakeUp);
    return;
  }
  for (;;) {
    if (EndRequested()) return;
    const auto left = wakeUp - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const struct timespec timeout {
      static_cast<time_t>(seconds.count()), static_cast<long>(std::chrono::nanoseconds(left - seconds).count())
    };
    struct pollfd wake {wakeRead, POLLIN, 0};
    ::ppoll(&wake, 1, &timeout, nullptr);
  }
}

EndingSignals::EndingSignals() {
  ClearEndRequest();
  OpenWakePipe();
  ForEachEndingSignal([](int signalNumber) {
    if (!DefaultNow(signalNumber)) return;
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked write or wait returns with EINTR
    const auto at = static_cast<std::size_t>(signalNumber);
    installed[at] = ::sigaction(signalNumber, &action, &previousActions[at]) == 0;
  });
}

EndingSignals::~EndingSignals() {
  ForEachEndingSignal([](int signalNumber) {
    const auto at = static_cast<std::size_t>(signalNumber);
    if (installed[at]) ::sigaction(signalNumber, &previousActions[at], nullptr);
    installed[at] = false;
  });
  CloseWakePipe();
}

void EndingSignals::TakeRequestedSignal() { TakeRequestedSignalNow(); }

void TakeRequestedSignalNow() {
  const int signalNumber = requestedSignal;
  if (signalNumber == 0) return;
  std::fflush(nullptr);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigemptyset(&fallback.sa_mask);
  ::sigaction(signalNumber, &fallback, nullptr);
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, signalNumber);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signalNumber);
}

#else  // the browser: no signals; its page closes a run through the host

int RequestedSignal() { return 0; }
void RequestEndForLostDevice() { detail::endRequested = 1; }
void ClearEndRequest() { detail::endRequested = 0; }
int EndRequestDescriptor() { return -1; }
void SleepUntilEndOr(std::chrono::steady_clock::time_point wakeUp) { std::this_thread::sleep_until(wakeUp); }
EndingSignals::EndingSignals() = default;
EndingSignals::~EndingSignals() = default;
void EndingSignals::TakeRequestedSignal() {}
void TakeRequestedSignalNow() {}

#endif

}  // namespace velmo
