// The floors of the terminal's picture bytes (sixel, kitty), for a picture already on the screen:
// only the changed region is sent. The screen image (the picture at its whole-number scale) is
// compared with the one before; each run of cell rows holding a change is one region, from the
// first to the last changed pixel row and column in it. A sixel picture starts at a cell (the
// cursor's), so its region reaches up and left to the cell's corner; a kitty picture is placed
// with a pixel offset in its cell, so its region is exact.
//  - sixel: the region encoded with optimal run lengths (a run as its characters or as "!n",
//    whichever is shorter), only the colour registers it uses defined, each band's costliest
//    colour painted first as a solid line that the others overprint, a colour not selected
//    again where the band before ended in it; with the shortest introducer and the cursor move.
//  - kitty: the region as an indexed PNG at zlib level 9, in base64, in chunks of 4096 with
//    the fewest keys (transmit and show a PNG, no replies, the cursor kept), and the cursor move.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/palette.h"

namespace velmo::bench {

// Screen pixels (colour indices) row after row.
struct ScreenImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  friend bool operator==(const ScreenImage&, const ScreenImage&) = default;
};

// A rectangle of screen pixels, [left, right) x [top, bottom).
struct PixelBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The changed regions from `before` to `now` (same size) in cells of `cellWidth` x `cellHeight`,
// reaching to the cell's corner when `cellAligned`.
std::vector<PixelBox> ChangedRegions(const ScreenImage& before, const ScreenImage& now, int cellWidth, int cellHeight,
                                     bool cellAligned);

class SixelBytesFloor {
 public:
  // The bytes of the region `box` of `image`, the picture's top left at terminal cell
  // (top, left).
  [[nodiscard]] std::size_t Region(const ScreenImage& image, const PixelBox& box, const std::array<Rgb, 16>& palette,
                                   int cellWidth, int cellHeight, int top, int left) const;
};

class KittyBytesFloor {
 public:
  [[nodiscard]] std::size_t Region(const ScreenImage& image, const PixelBox& box, const std::array<Rgb, 16>& palette,
                                   int cellWidth, int cellHeight, int top, int left) const;
};

}  // namespace velmo::bench
