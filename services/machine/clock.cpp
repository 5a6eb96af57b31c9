// Pacing arithmetic of the machine clock: emulated time divided by the speed gives the real time
// that must have passed since the clock was started.
#include "machine/clock.h"

#include <algorithm>

namespace velmo {

void MachineClock::Start(RealClock::time_point now) {
  startReal_ = now;
  startEmulated_ = elapsed_;
}

// Needs `startReal_` to be set, which the caller checks first. At factor 2, 10 ms of emulated time
// after the start falls 5 ms of real time after it.
MachineClock::RealClock::time_point MachineClock::RealTimeOf(EmulatedDuration emulated) const {
  const auto sinceStart = static_cast<double>((emulated - startEmulated_).count());
  const auto real = std::chrono::duration<double, std::nano>(sinceStart / speed_.factor);
  return *startReal_ + std::chrono::duration_cast<RealClock::duration>(real);
}

std::optional<MachineClock::RealClock::time_point> MachineClock::WakeUpTime(RealClock::time_point now) {
  return WakeUpTimeAhead(now, EmulatedDuration{0}, elapsed_);
}

std::optional<MachineClock::RealClock::time_point> MachineClock::WakeUpTimeAhead(RealClock::time_point now,
                                                                                 EmulatedDuration slack,
                                                                                 EmulatedDuration wakeAt) {
  if (!speed_.paced) return std::nullopt;
  if (!startReal_) {
    Start(now);
    return std::nullopt;
  }
  // With factor 1, slack 10 ms and 50 ms emulated, a `now` 30 ms after the start is earlier than
  // 40, so there is a wait. The max keeps a `wakeAt` already passed from cutting it short.
  if (RealTimeOf(elapsed_ - slack) > now) return RealTimeOf(std::max(wakeAt, elapsed_));
  const RealClock::time_point due = RealTimeOf(elapsed_);
  // A smaller lag keeps the old start, so 60 ms behind is made up by not sleeping; 150 ms behind
  // is forgiven.
  if (now - due > kResyncLag) Start(now);
  return std::nullopt;
}

void MachineClock::SetAlarm(AlarmHandler handler, void* context) {
  alarmHandler_ = handler;
  alarmContext_ = context;
}

void MachineClock::RingAlarm() {
  const EmulatedDuration at = alarm_;
  // Switched off before the call, so that the handler's own ArmAlarm is not overwritten and a
  // charge made inside it does not ring again.
  alarm_ = EmulatedDuration::max();
  if (alarmHandler_ != nullptr) alarmHandler_(alarmContext_, at);
}

}  // namespace velmo
