// The graphics modes as sixel pictures: the visible page at 4:3, its pixels repeated by whole
// factors (none dropped or blended, so printed text stays the text it is), sent as sixel images
// in the 16 palette colours: the whole page first, then only the regions that changed, each
// drawn over the picture at its cell.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "display/palette.h"
#include "hosts/terminal/painters/graphics_layout.h"
#include "hosts/terminal/painters/picture_changes.h"

namespace velmo {

class VisiblePicture;

class TerminalSixelPainter {
 public:
  // Appends what brings the terminal to the visible page at `fit`'s scale over its block: the
  // whole picture when the terminal shows none of it (or another fit or palette), else each
  // changed region.
  void Paint(const VisiblePicture& picture, const ScaledPicture& fit, std::string& out);
  // Forgets what the terminal shows, so the next paint sends the whole picture again.
  void Invalidate() { sent_ = false; }

 private:
  bool sent_ = false;
  std::uint64_t sentVersion_ = 0;
  ScaledPicture sentFit_;
  std::array<Rgb, 16> sentPalette_{};
  int sentWidth_ = 0;
  int sentHeight_ = 0;
  std::vector<std::uint8_t> sentPixels_;
};

// The sixel image of `pixels` (colour indices, `width` x `height`), each pixel `scaleX` screen
// pixels wide, its rows repeated to `shownHeight` (0: `height`) as PictureRowOf says, in `palette`,
// from DCS to ST: the screen pixels in `box`, or all of them.
std::string EncodeSixel(const std::vector<std::uint8_t>& pixels, int width, int height, const std::array<Rgb, 16>& palette,
                        int scaleX = 1, int shownHeight = 0);
std::string EncodeSixel(const std::vector<std::uint8_t>& pixels, int width, int height, const std::array<Rgb, 16>& palette,
                        int scaleX, int shownHeight, const PixelBox& box);

}  // namespace velmo
