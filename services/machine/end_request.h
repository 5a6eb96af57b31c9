// Ends that come from outside the program: SIGINT, SIGTERM, SIGHUP, SIGQUIT and the other
// signals sent to end a program, or the host's device going away. The handler only notes the request and wakes a sleep; the machine sees it at
// its next operation, keyboard read or wait and ends the run as EndProgram does.
#pragma once

#include <chrono>
#include <csignal>

namespace velmo {

namespace detail {
extern volatile std::sig_atomic_t endRequested;
}  // namespace detail

// The status of a run whose terminal or display went away without a signal saying so.
inline constexpr int kLostDeviceStatus = 1;

// Whether an end was asked for; one load, cheap enough for every operation.
inline bool EndRequested() { return detail::endRequested != 0; }
// The same, out of line: what the window module asks, which reaches the record through the
// program that loaded it.
[[nodiscard]] bool EndWasRequested();
// The signal that asked for the end, or 0 (none, or the device went away).
[[nodiscard]] int RequestedSignal();
// The host's device went away (a terminal hung up, a display lost): the run ends with
// kLostDeviceStatus unless a signal asks for it too. Async-signal-safe.
void RequestEndForLostDevice();
// Forgets the request, for the next run in the same process.
void ClearEndRequest();

// Sleeps until `wakeUp`, or only until an end is requested: the self-pipe of the handlers is
// waited on, so a request that comes just before the sleep still ends it.
void SleepUntilEndOr(std::chrono::steady_clock::time_point wakeUp);
// Readable once an end was requested, for hosts that wait on descriptors; -1 while no handlers
// are installed.
[[nodiscard]] int EndRequestDescriptor();

// Catches SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM,
// SIGPROF, SIGSTKFLT, SIGIO, SIGPWR and the real-time signals for its lifetime (one ignored or
// caught by someone else when it is made, as under nohup, stays so), without SA_RESTART, so that a blocking write to a terminal that
// stopped reading returns. The dispositions found are put back when it goes.
class EndingSignals {
 public:
  EndingSignals();
  EndingSignals(const EndingSignals&) = delete;
  EndingSignals& operator=(const EndingSignals&) = delete;
  ~EndingSignals();

  // Once the run is over and everything given back: a signal that asked for the end now takes
  // its default action, so the process ends by it (status 128 + n to a shell). Returns when no
  // signal asked.
  void TakeRequestedSignal();
};

// The same from any thread, at any time: the default action of the signal that asked for the
// end, whatever handler is installed; returns when no signal asked.
void TakeRequestedSignalNow();

}  // namespace velmo
