// Hands frames of the visible page to the page's main thread through the bridge: at most 60 a
// second, only when the page changed, and never while the page is still painting the last one.
#pragma once

#include <chrono>
#include <cstdint>

#include "browser_bridge.h"

namespace velmo {

class Display;

class FramePresenter {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kFrameInterval = std::chrono::microseconds(16'667);

  explicit FramePresenter(BrowserBridge& bridge) : bridge_(bridge) {}

  // Presents `display` if its visible page changed since the last frame, a frame interval has
  // passed and the page is done with the last frame; otherwise leaves it for a later call.
  void Offer(const Display& display, Clock::time_point now);
  // Presents `display` (changed or not), waiting up to `timeoutMs` for the page to take the last
  // frame, then up to `timeoutMs` for this one to be painted. False on a time-out.
  bool PresentAndWait(const Display& display, double timeoutMs);

 private:
  struct PageIdentity {
    int mode = -1;
    int page = -1;
    std::uint64_t version = 0;
    friend bool operator==(const PageIdentity&, const PageIdentity&) = default;
  };
  static PageIdentity IdentityOf(const Display& display);
  void Hand(const Display& display);
  bool WaitForState(FrameState wanted, double timeoutMs);

  BrowserBridge& bridge_;
  PageIdentity presented_;
  Clock::time_point lastFrame_{};
};

}  // namespace velmo
