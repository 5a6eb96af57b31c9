// Waits with threads (futex waits on shared memory in the worker) and without (ASYNCIFY sleeps
// on the page's thread, sleeps coalesced to a few milliseconds at least).
#include "browser_waits.h"

#include <emscripten/emscripten.h>

#ifdef __EMSCRIPTEN_PTHREADS__
#include <emscripten/threading.h>

#include <climits>
#include <thread>
#endif

namespace velmo {

using Clock = std::chrono::steady_clock;

#ifdef __EMSCRIPTEN_PTHREADS__

void WaitWhileEqual(std::atomic<std::int32_t>& word, std::int32_t expected, double timeoutMs) {
  emscripten_futex_wait(&word, static_cast<std::uint32_t>(expected), timeoutMs);
}

void WakeWaiters(std::atomic<std::int32_t>& word) { emscripten_futex_wake(&word, INT_MAX); }

void SleepUntil(Clock::time_point wakeUp) { std::this_thread::sleep_until(wakeUp); }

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

void SleepUntil(Clock::time_point wakeUp) {
  const auto owed = wakeUp - Clock::now();
  if (owed >= kShortestSleep) SleepMs(std::chrono::duration<double, std::milli>(owed).count());
}

void LetPageRun() {
  if (Clock::now() - pageLastRan >= kLongestRun) SleepMs(0);
}

#endif

}  // namespace velmo
