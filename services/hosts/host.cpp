// The default clock of every host: the system's local time and monotonic clock.
#include "hosts/host.h"

#include <ctime>

#include "machine/end_request.h"

namespace velmo {

long Host::TimeOfDayHundredths() const {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
  const auto hundredths = std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10;
  return ((local.tm_hour * 60L + local.tm_min) * 60L + local.tm_sec) * 100L + hundredths;
}

// A requested end wakes the sleep: a long pace (a slow program at a low speed) never holds it up.
void Host::SleepUntil(Clock::time_point wakeUp) { SleepUntilEndOr(wakeUp); }

}  // namespace velmo
