// The watcher thread: asleep on the ending signals' self-pipe until an end is asked for, then
// looking every few tens of milliseconds whether the run has ended or is stuck in a display
// call. It never calls the X library itself.
#include "hosts/window/stuck_display.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>

#include "machine/end_request.h"
#include "machine/machine.h"

namespace velmo {
namespace {

constexpr int kTakenOver = -1;
// A display that answers lets the run end well within this; the run still ends within a second
// of the request.
constexpr auto kGraceTime = std::chrono::milliseconds(500);
constexpr int kLookIntervalMs = 50;

// The thread that came back from a display call the watcher ends the run under waits for the
// process to end.
[[noreturn]] void Park() {
  for (;;) ::pause();
}

}  // namespace

StuckDisplayWatch::StuckDisplayWatch() {
  if (EndRequestDescriptor() < 0) return;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;  // unwatched: as before, the display decides
  stopRead_ = ends[0];
  stopWrite_ = ends[1];
  // Every signal goes to the program's own thread, whose waits it is meant to cut short.
  sigset_t all;
  sigset_t previous;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  watcher_ = std::thread([this] { Watch(); });
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

StuckDisplayWatch::~StuckDisplayWatch() {
  if (!watcher_.joinable()) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(stopWrite_, &byte, 1);
  watcher_.join();
  ::close(stopRead_);
  ::close(stopWrite_);
}

// Asleep until the handlers' byte or the stop. The byte is the machine's to drain, so once it is
// there only the stop is waited on, between looks at the flag.
void StuckDisplayWatch::Watch() {
  struct pollfd waits[2] = {{stopRead_, POLLIN, 0}, {EndRequestDescriptor(), POLLIN, 0}};
  nfds_t watched = 2;
  while (!EndWasRequested()) {
    if (::poll(waits, watched, watched == 2 ? -1 : kLookIntervalMs) < 0) continue;
    if ((waits[0].revents & POLLIN) != 0) return;
    if ((waits[1].revents & POLLIN) != 0) watched = 1;
  }
  AwaitStuckCall();
}

void StuckDisplayWatch::AwaitStuckCall() {
  const auto stuckAfter = std::chrono::steady_clock::now() + kGraceTime;
  for (;;) {
    struct pollfd stop {stopRead_, POLLIN, 0};
    if (::poll(&stop, 1, kLookIntervalMs) > 0) return;  // the run ended as it should
    if (std::chrono::steady_clock::now() < stuckAfter) continue;
    int depth = calls_.load();
    while (depth > 0 && !calls_.compare_exchange_weak(depth, kTakenOver)) {
    }
    if (depth > 0) EndRunWithoutHost();
  }
}

void StuckDisplayWatch::Enter() {
  int depth = calls_.load();
  do {
    if (depth == kTakenOver) Park();
  } while (!calls_.compare_exchange_weak(depth, depth + 1));
}

void StuckDisplayWatch::Leave() {
  int depth = calls_.load();
  do {
    if (depth == kTakenOver) Park();
  } while (!calls_.compare_exchange_weak(depth, depth - 1));
}

StuckDisplayWatch::Call::Call(StuckDisplayWatch* watch) : watch_(watch) {
  if (watch_ != nullptr) watch_->Enter();
}

StuckDisplayWatch::Call::~Call() {
  if (watch_ != nullptr) watch_->Leave();
}

}  // namespace velmo
