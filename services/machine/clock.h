// The emulated machine's own time: every screen operation charges what it took on the reference
// PC, and at each keyboard read the clock is paced against real time so programs move as they did.
#pragma once

#include <chrono>
#include <optional>

namespace velmo {

// Time on the emulated machine. Counted in nanoseconds so that per-pixel costs of a few tens of
// nanoseconds add up exactly; the cost table is written in microseconds.
using EmulatedDuration = std::chrono::nanoseconds;

// How fast the emulated machine runs: `factor` times the reference PC, or flat out when unpaced.
struct Speed {
  bool paced = false;
  double factor = 1.0;

  static Speed Unpaced() { return {}; }
  static Speed Times(double factor) { return {true, factor}; }
  friend bool operator==(const Speed&, const Speed&) = default;
};

class MachineClock {
 public:
  using RealClock = std::chrono::steady_clock;
  // How far real time may run ahead of the paced emulated time before the clock gives up catching
  // up and starts counting afresh from now (a stalled or suspended process must not race).
  static constexpr RealClock::duration kResyncLag = std::chrono::milliseconds(100);

  // Told, out of line, when a charge reaches the alarm; `at` is the alarm's time. The alarm is
  // off while the handler runs: the handler sets the next one.
  using AlarmHandler = void (*)(void* context, EmulatedDuration at);

  explicit MachineClock(Speed speed = Speed::Unpaced()) : speed_(speed) {}

  // On every pixel's path: one compare beyond the sum until the alarm is due.
  void Charge(EmulatedDuration cost) {
    elapsed_ += cost;
    if (elapsed_ >= alarm_) [[unlikely]] RingAlarm();
  }
  [[nodiscard]] EmulatedDuration Elapsed() const { return elapsed_; }
  // The monitor's next refresh, for the machine: `handler` is called once the emulated time
  // reaches `at` (at once by the next charge if it already has).
  void SetAlarm(AlarmHandler handler, void* context);
  void ArmAlarm(EmulatedDuration at) { alarm_ = at; }
  [[nodiscard]] EmulatedDuration AlarmTime() const { return alarm_; }
  [[nodiscard]] const Speed& PaceSpeed() const { return speed_; }

  // From `now` on, paces at `speed`: the emulated time so far stays, and real time is counted
  // afresh at the new rate (a host's speed control).
  void SetSpeed(Speed speed, RealClock::time_point now) {
    speed_ = speed;
    Start(now);
  }
  // Ties the emulated time charged so far to the real time `now`. Without it, the first pacing
  // point starts the clock.
  void Start(RealClock::time_point now);
  // At a pacing point: the real time to sleep until so that real time × speed agrees with the
  // emulated time, or nullopt when there is nothing to wait for (unpaced, or not ahead). More
  // than kResyncLag behind, the clock is started afresh at `now` instead of racing to catch up.
  [[nodiscard]] std::optional<RealClock::time_point> WakeUpTime(RealClock::time_point now);
  // The same, looser: nothing to wait for while the emulated time is at most `slack` ahead of
  // real time; beyond it, the real time of `wakeAt` (at or after the emulated time so far), so
  // that one sleep covers what lies up to there.
  [[nodiscard]] std::optional<RealClock::time_point> WakeUpTimeAhead(RealClock::time_point now, EmulatedDuration slack,
                                                                     EmulatedDuration wakeAt);

 private:
  [[nodiscard]] RealClock::time_point RealTimeOf(EmulatedDuration emulated) const;
  [[gnu::cold, gnu::noinline]] void RingAlarm();

  EmulatedDuration elapsed_{0};
  EmulatedDuration alarm_ = EmulatedDuration::max();  // off
  AlarmHandler alarmHandler_ = nullptr;
  void* alarmContext_ = nullptr;
  Speed speed_;
  EmulatedDuration startEmulated_{0};
  std::optional<RealClock::time_point> startReal_;
};

}  // namespace velmo
