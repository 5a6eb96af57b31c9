// Waiting in a test for something another process must do (a window mapped, a file renamed, a
// screen drawn): for the condition itself, with a deadline in time, never a count of tries.
#pragma once

#include <chrono>
#include <thread>

namespace velmo::testing {

// How long a test waits for something that normally takes a fraction of a second: generous, so
// that a machine four times oversubscribed, under the sanitizers, still meets it. A wait that is
// met returns at once, so only a failing test ever waits this long.
inline constexpr std::chrono::milliseconds kPatience{30'000};

// Checks `met` every `interval` until it holds or `limit` has passed; whether it held. The last
// check comes after the deadline, so a condition met while the machine was busy still counts.
template <typename Condition>
bool WaitUntil(Condition met, std::chrono::milliseconds limit = kPatience,
               std::chrono::milliseconds interval = std::chrono::milliseconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!met()) {
    if (std::chrono::steady_clock::now() >= deadline) return met();
    std::this_thread::sleep_for(interval);
  }
  return true;
}

}  // namespace velmo::testing
