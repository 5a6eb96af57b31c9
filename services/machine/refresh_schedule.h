// The monitor's refreshes on the machine clock: which refresh of a mode a moment falls in, and
// when each begins. Exact integer arithmetic that cannot overflow for any emulated time.
#pragma once

#include <cstdint>

#include "machine/clock.h"

namespace velmo {

// The refresh (counted from 0 at the run's start) that is being scanned out at `time`, at
// `rateHz` refreshes a second: floor(time x rate / 1 s).
[[nodiscard]] std::int64_t RefreshAt(EmulatedDuration time, int rateHz);
// The moment refresh `refresh` begins: the first nanosecond that RefreshAt puts in it.
[[nodiscard]] EmulatedDuration RefreshStart(std::int64_t refresh, int rateHz);
// The start of the first refresh after the one `time` falls in.
[[nodiscard]] EmulatedDuration NextRefreshAfter(EmulatedDuration time, int rateHz);

}  // namespace velmo
