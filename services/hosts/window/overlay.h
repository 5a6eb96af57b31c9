// The host's overlay (status line, help) as boxes of pixels in the window's drawable, drawn with
// the display's own 8x16 font at a whole scale, after the picture and never into it.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/controls.h"
#include "hosts/window/scaling.h"

namespace velmo {

// One box of the overlay, opaque, 0x00RRGGBB pixels row by row.
struct OverlayBox {
  PixelRect place;
  std::vector<std::uint32_t> pixels;
};

// The status line at the top of the 4:3 picture, wrapped at its separators to fit, and the help
// in a framed box in its middle; the text one font pixel per `scale` square, where the scale is
// the largest whole number that keeps 80 columns and 30 rows within the picture (at least 1).
// Text that does not fit is cut at the drawable's edge.
std::vector<OverlayBox> PaintOverlay(const HostOverlay& overlay, int drawableWidth, int drawableHeight);

// The boxes of one overlay, painted again only when the overlay or the drawable's size changed.
class OverlayCache {
 public:
  void Set(const HostOverlay& overlay);
  const std::vector<OverlayBox>& Boxes(int drawableWidth, int drawableHeight);
  [[nodiscard]] bool Empty() const { return overlay_.Empty(); }
  // Counts the overlays painted, for a presenter to know when its copies are stale.
  [[nodiscard]] std::uint64_t Generation() const { return generation_; }

 private:
  HostOverlay overlay_;
  std::vector<OverlayBox> boxes_;
  int width_ = -1;
  int height_ = -1;
  std::uint64_t generation_ = 0;
};

}  // namespace velmo
