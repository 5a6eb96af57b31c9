// Waits with threads (futex waits on shared memory in the worker) and without (ASYNCIFY sleeps
// on the page's thread, sleeps coalesced to a few milliseconds at least).
#include "browser_waits.h"

#include <emscripten/emscripten.h>

#ifdef __EMSCRIPTEN_PTHREADS__
#include <emscripten/threading.h>

#include <climits>
#endif

namespace velmo {

using Clock = std::chrono::steady_clock;

#ifdef __EMSCRIPTEN_PTHREADS__

void WaitWhileEqual(std::atomic<std::int32_t>& word, std::int32_t expected, double timeoutMs) {
  emscripten_futex_wait(&word, static_cast<std::uint32_t>(expected), timeoutMs);
}

void WakeWaiters(std::atomic<std::int32_t>& word) { emscripten_futex_wake(&word, INT_MAX); }

// Not the C library's sleep: it waits in slices, reading the clock before and after each, and
// spins through the last tenth of a millisecond; one futex wait with the whole timeout reads the
// clock once.
void SleepUntil(Clock::time_point wakeUp, std::atomic<std::int32_t>& wakeWord) {
  const std::int32_t seen = wakeWord.load();
  const double timeoutMs = std::chrono::duration<double, std::milli>(wakeUp - Clock::now()).count();
  if (timeoutMs > 0) WaitWhileEqual(wakeWord, seen, timeoutMs);
}

void LetPageRun() {}

#else

namespace {

Clock::time_point pageLastRan{};

void SleepMs(double ms) {
  emscripten_sleep(static_cast<unsigned>(ms));
  pageLastRan = Clock::now();
}

}  // namespace

// Only the page changes the bridge's words, and it runs only while this thread sleeps: a wait
// looks again once a display frame, so that a program waiting for a key keeps the page idle.
void WaitWhileEqual(std::atomic<std::int32_t>& word, std::int32_t expected, double timeoutMs) {
  constexpr double kLookEveryMs = 16;
  const auto deadline = Clock::now() + std::chrono::duration<double, std::milli>(timeoutMs);
  do {
    SleepMs(kLookEveryMs);
  } while (word.load() == expected && Clock::now() < deadline);
}

// The page's waits are promises on this same thread: it settles them, and they run when this
// thread next sleeps.
void WakeWaiters(std::atomic<std::int32_t>&) {
  EM_ASM({
    if (Module['velmoWake']) Module['velmoWake']();
  });
}

void SleepUntil(Clock::time_point wakeUp, std::atomic<std::int32_t>&) {
  const auto owed = wakeUp - Clock::now();
  if (owed >= kShortestSleep) SleepMs(std::chrono::duration<double, std::milli>(owed).count());
}

void LetPageRun() {
  if (Clock::now() - pageLastRan >= kLongestRun) SleepMs(0);
}

#endif

}  // namespace velmo
