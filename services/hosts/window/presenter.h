// What puts the frame into the window. Two paths: the window's own surface, scaled in software
// and sent as changed rectangles, or a renderer's textures scaled by the GPU.
#pragma once

#include <vector>

#include "display/visible_picture.h"
#include "hosts/window/overlay.h"

namespace velmo {

class WindowPresenter {
 public:
  WindowPresenter() = default;
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;
  virtual ~WindowPresenter() = default;

  // Shows `frame` in the window, 4:3 and centred with black bars. Only `changed` rows need to
  // go out, unless `everything` (the window was exposed) or the window's or the frame's size
  // changed since the last present. Never waits for the display's refresh.
  virtual void Present(const VisiblePicture& frame, const std::vector<RowSpan>& changed, bool everything) = 0;
  // "surface" or "renderer", for reports.
  [[nodiscard]] virtual const char* Name() const = 0;
  // What the host draws over the picture from the next present on (the caller presents
  // everything when it changes, so that what it covered comes back).
  void SetOverlay(const HostOverlay& overlay) { overlay_.Set(overlay); }

 protected:
  OverlayCache overlay_;
};

}  // namespace velmo
