// What the user asks of a run through the host's own controls: pause, and the speed in listed
// steps. The machine's pace honours it; the emulated PC never sees it (its clock, keyboard reads
// and costs stay exactly as they would be).
#pragma once

#include <array>
#include <cstdint>

#include "machine/clock.h"

namespace velmo {

// The speeds the controls step through, slowest first; past the last is flat out ("max").
inline constexpr std::array<double, 10> kSpeedSteps{0.1, 0.25, 0.5, 1, 2, 3, 5, 10, 30, 100};

// The next listed speed below `speed` (at the slowest, the slowest), and the next above (past the
// last listed factor, flat out; flat out stays flat out). A speed between steps goes to the step
// on that side.
Speed SlowerSpeed(const Speed& speed);
Speed FasterSpeed(const Speed& speed);

class RunControls {
 public:
  explicit RunControls(Speed start = Speed::Unpaced()) : start_(start), speed_(start) {}

  void TogglePause() { Change([this] { paused_ = !paused_; }); }
  void Slower() { Change([this] { speed_ = SlowerSpeed(speed_); }); }
  void Faster() { Change([this] { speed_ = FasterSpeed(speed_); }); }
  void BackToStartSpeed() { Change([this] { speed_ = start_; }); }
  // Whether a recording is being made, for the status line.
  void SetRecording(bool recording) { recording_ = recording; }

  [[nodiscard]] bool Paused() const { return paused_; }
  [[nodiscard]] const Speed& CurrentSpeed() const { return speed_; }
  [[nodiscard]] const Speed& StartSpeed() const { return start_; }
  [[nodiscard]] bool Recording() const { return recording_; }
  // Counts the controls used: the pace looks at nothing else while it stays the same.
  [[nodiscard]] std::uint64_t Changes() const { return changes_; }

 private:
  template <typename Action>
  void Change(Action action) {
    action();
    ++changes_;
  }

  Speed start_;
  Speed speed_;
  std::uint64_t changes_ = 0;
  bool paused_ = false;
  bool recording_ = false;
};

}  // namespace velmo
