// When the page may be handed its next frame: at most 60 a second on average, whatever the times
// the program offers pictures at.
#pragma once

#include <chrono>

namespace velmo {

class FrameCadence {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kFrameInterval = std::chrono::microseconds(16'667);

  [[nodiscard]] bool Due(Clock::time_point now) const { return now >= next_; }
  // A frame was handed at `now`.
  void Handed(Clock::time_point now);

 private:
  Clock::time_point next_{};
};

}  // namespace velmo
