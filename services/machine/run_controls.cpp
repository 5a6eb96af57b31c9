// The speed steps of the host's controls.
#include "machine/run_controls.h"

namespace velmo {

Speed SlowerSpeed(const Speed& speed) {
  if (!speed.paced) return Speed::Times(kSpeedSteps.back());
  // Walked from the fastest down, so the first step strictly below the factor is the nearest one:
  // 4 gives 3, and 3 gives 2.
  for (auto step = kSpeedSteps.rbegin(); step != kSpeedSteps.rend(); ++step) {
    if (*step < speed.factor) return Speed::Times(*step);
  }
  return Speed::Times(kSpeedSteps.front());
}

Speed FasterSpeed(const Speed& speed) {
  if (!speed.paced) return speed;
  for (const double step : kSpeedSteps) {
    if (step > speed.factor) return Speed::Times(step);
  }
  // Reached from a factor of 100 or more, where no listed step is greater.
  return Speed::Unpaced();
}

}  // namespace velmo
