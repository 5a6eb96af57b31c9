// The host inside a web page: the program runs in a worker thread (in the build without threads,
// on the page's thread between its sleeps); keys arrive from the page's keydown events through
// the bridge's memory, frames go back through it to be painted by the page.
#pragma once

#include <string>

#include "browser_bridge.h"
#include "frame_presenter.h"
#include "hosts/controls.h"
#include "hosts/host.h"

namespace velmo {

class BrowserHost : public Host {
 public:
  explicit BrowserHost(BrowserBridge& bridge);

  void Open(const std::string&) override {}
  void Show(const VisiblePicture& picture) override;
  void CollectKeys(KeyQueue& queue, long readNumber) override;
  bool WaitForKey() override;
  // The page's hold before a read shows that read's screen.
  [[nodiscard]] bool WantsPictureAtRead(long readNumber) const override;
  [[nodiscard]] bool CloseRequested() const override;
  // Paints the display as given back (the start-up text screen) as the last frame.
  void Close() override;
  // Ends early when a key comes or the page asks to close.
  void SleepUntil(Clock::time_point wakeUp) override;
  [[nodiscard]] long TimeOfDayHundredths() const override;
  void UseControls(RunControls& run) override { controls_.Use(run); }

 private:
  void HoldIfAsked(const VisiblePicture& picture);
  // Writes the overlay into the bridge when it changed, for the page to draw.
  void HandOverlay(Clock::time_point now);

  BrowserBridge& bridge_;
  FramePresenter presenter_;
  HostControls controls_;
  long lastRead_ = 0;
  const VisiblePicture* shown_ = nullptr;  // the machine's picture, seen at the last Show
  bool closed_ = false;
};

}  // namespace velmo
