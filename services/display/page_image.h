// The visible page as a picture of colour indices: what a monitor would show, before scaling.
#pragma once

#include <cstdint>
#include <vector>

namespace velmo {

class Display;
struct ModeInfo;

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // colour indices 0..15, row after row
};

// Text cells are shown 8 pixels wide and 16 rows tall, whatever the mode's own cell height.
inline constexpr int kCellWidth = 8;
inline constexpr int kTextCellHeight = 16;

// A picture of the size `mode` is shown at (text mode: 640x400), all colour 0.
IndexedImage BlankImageFor(const ModeInfo& mode);

// Graphics modes: the visible page's pixels. Text mode: 640x400, each cell drawn with the 8x16
// font in its attribute's colours (blinking characters shown in their "on" phase).
IndexedImage RenderVisiblePage(const Display& display);
// Renders text row `row` (from 0) of the visible text page into `image` (640x400 already sized).
void RenderTextRow(const Display& display, int row, bool blinkOn, IndexedImage& image);

}  // namespace velmo
