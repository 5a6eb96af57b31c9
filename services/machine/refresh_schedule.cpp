// The refresh count splits the time into whole seconds and the rest, so that neither product
// can leave 64 bits (time x 70 would after about 4.2 years of emulated time).
#include "machine/refresh_schedule.h"

namespace velmo {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

}  // namespace

std::int64_t RefreshAt(EmulatedDuration time, int rateHz) {
  const std::int64_t ns = time.count();
  return ns / kNanosecondsPerSecond * rateHz + ns % kNanosecondsPerSecond * rateHz / kNanosecondsPerSecond;
}

// ceil(refresh x 1 s / rate), by whole seconds of refreshes and the rest.
EmulatedDuration RefreshStart(std::int64_t refresh, int rateHz) {
  const std::int64_t rest = refresh % rateHz;
  return EmulatedDuration(refresh / rateHz * kNanosecondsPerSecond + (rest * kNanosecondsPerSecond + rateHz - 1) / rateHz);
}

EmulatedDuration NextRefreshAfter(EmulatedDuration time, int rateHz) {
  return RefreshStart(RefreshAt(time, rateHz) + 1, rateHz);
}

}  // namespace velmo
