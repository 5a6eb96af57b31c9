// The graphics modes at full resolution on terminals with sixel graphics: the visible page scaled
// to the 4:3 block's pixels (nearest-neighbour up, the thin-line-keeping sampler down) and sent
// as one sixel image in the 16 palette colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/terminal/painters/graphics_layout.h"
#include "hosts/terminal/painters/graphics_sampler.h"
#include "display/palette.h"

namespace velmo {

class VisiblePicture;

class TerminalSixelPainter {
 public:
  // Appends the picture of the visible page over `block`, whose cells are `cellWidth` x
  // `cellHeight` pixels, when the page or the block changed since the last paint.
  void Paint(const VisiblePicture& picture, const CellBlock& block, int cellWidth, int cellHeight, std::string& out);
  // Forgets what the terminal shows, so the next paint sends the picture again.
  void Invalidate() { sentVersion_ = 0; }

 private:
  void Scale(const VisiblePicture& picture, int width, int height);

  ThinLineSampler sampler_;
  std::vector<std::uint8_t> scaled_;
  std::uint64_t sentVersion_ = 0;
  CellBlock sentBlock_;
};

// The sixel image of `pixels` (colour indices, `width` x `height`) in `palette`, from DCS to ST.
std::string EncodeSixel(const std::vector<std::uint8_t>& pixels, int width, int height, const std::array<Rgb, 16>& palette);

}  // namespace velmo
