// The graphics modes as sixel pictures: the visible page at 4:3, its pixels repeated by whole
// factors (none dropped or blended, so printed text stays the text it is), sent as one sixel
// image in the 16 palette colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "display/palette.h"
#include "hosts/terminal/painters/graphics_layout.h"

namespace velmo {

class VisiblePicture;

class TerminalSixelPainter {
 public:
  // Appends the picture of the visible page at `fit`'s scale over its block, when the page or
  // the fit changed since the last paint.
  void Paint(const VisiblePicture& picture, const ScaledPicture& fit, std::string& out);
  // Forgets what the terminal shows, so the next paint sends the picture again.
  void Invalidate() { sentVersion_ = 0; }

 private:
  std::uint64_t sentVersion_ = 0;
  ScaledPicture sentFit_;
};

// The sixel image of `pixels` (colour indices, `width` x `height`), each pixel `scaleX` screen
// pixels wide, its rows repeated to `shownHeight` (0: `height`) as PictureRowOf says, in `palette`,
// from DCS to ST.
std::string EncodeSixel(const std::vector<std::uint8_t>& pixels, int width, int height, const std::array<Rgb, 16>& palette,
                        int scaleX = 1, int shownHeight = 0);

}  // namespace velmo
