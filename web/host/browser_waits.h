// How the program waits in the page. With threads it blocks its worker; without threads it runs
// on the page's own thread and every wait is a trip through the browser's event loop (ASYNCIFY),
// during which the page paints and takes keys.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace velmo {

// Waits until `word` no longer holds `expected`, a wake, or `timeoutMs` have passed.
void WaitWhileEqual(std::atomic<std::int32_t>& word, std::int32_t expected, double timeoutMs);
// Wakes every waiter on `word`, the page's asynchronous waits included.
void WakeWaiters(std::atomic<std::int32_t>& word);
// The machine clock's pacing sleep. With threads, one wait on `wakeWord` with the whole time
// left as its timeout: the page notifies that word when it puts a key or asks to close, which
// ends the sleep early, so a key is taken at once. Without threads, a sleep shorter than
// kShortestSleep is left owed (the clock asks for it again, larger, at a later read): each costs
// a trip through the event loop, which cannot be shorter than a few milliseconds.
void SleepUntil(std::chrono::steady_clock::time_point wakeUp, std::atomic<std::int32_t>& wakeWord);
// Without threads, lets the page run once kLongestRun has passed since it last could; called at
// every keyboard read, so that an unpaced program keeps the page alive. With threads, nothing.
void LetPageRun();

inline constexpr std::chrono::milliseconds kShortestSleep{4};
inline constexpr std::chrono::milliseconds kLongestRun{16};

}  // namespace velmo
