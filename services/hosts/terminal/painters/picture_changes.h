// What changed in a picture of pixels already on the terminal (sixel, kitty), as the screen shows
// it: each run of the picture's cell rows holding a changed pixel is one region, from the first to
// the last changed screen row and column in it. Sent alone, a region costs bytes in proportion to
// what changed, not to the picture.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/terminal/painters/graphics_layout.h"

namespace velmo {

// Screen pixels [left, right) x [top, bottom) of a picture at its fit.
struct PixelBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
  [[nodiscard]] long Area() const { return static_cast<long>(right - left) * (bottom - top); }
};

// The regions where `now` differs from `before` (both `width` x `height` colour indices) shown at
// `fit`, in cells of fit.cellWidth x fit.cellHeight. `cellAligned`: each reaches up and left to
// its first cell's corner (a sixel picture starts at the cursor's cell).
std::vector<PixelBox> ChangedRegions(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& now,
                                     int width, int height, const ScaledPicture& fit, bool cellAligned);

}  // namespace velmo
