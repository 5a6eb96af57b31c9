// Hands frames of the visible page to the page's main thread through the bridge: at most 60 a
// second, only when a pixel changed, only the rectangles of changed pixels, and never while the
// page is still painting the last one.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "browser_bridge.h"
#include "frame_cadence.h"
#include "row_spans.h"
#include "display/visible_picture.h"

namespace velmo {

class VisiblePicture;

class FramePresenter {
 public:
  using Clock = std::chrono::steady_clock;
  explicit FramePresenter(BrowserBridge& bridge) : bridge_(bridge) {}

  // Presents `picture` if its pixels changed since the last frame, a frame interval has passed
  // and the page is done with the last frame; otherwise leaves it for a later call.
  void Offer(const VisiblePicture& picture, Clock::time_point now);
  // Presents `picture` (changed or not), waiting up to `timeoutMs` for the page to take the last
  // frame, then up to `timeoutMs` for this one to be painted. False on a time-out.
  bool PresentAndWait(const VisiblePicture& picture, double timeoutMs);

 private:
  bool Hand(const VisiblePicture& picture, bool evenUnchanged);
  void CopyAreas(const IndexedImage& image, const std::vector<ChangedArea>& areas);
  bool WaitForState(FrameState wanted, double timeoutMs);

  BrowserBridge& bridge_;
  PictureViewer viewer_;
  FrameCadence cadence_;
};

}  // namespace velmo
