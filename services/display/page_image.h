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

// Text cells are 16 rows tall, whatever the mode's own cell height. A snapshot draws them 8 dots
// wide, the font as it is; the monitor shows them 9 dots wide, the character clock of the
// adapter's 80-column text modes.
inline constexpr int kCellWidth = 8;
inline constexpr int kMonitorCellWidth = 9;
inline constexpr int kTextCellHeight = 16;

// A picture of the size `mode` is shown at, all colour 0: in the text mode 80 cells of
// `cellWidth` dots across (640x400 or 720x400).
IndexedImage BlankImageFor(const ModeInfo& mode, int cellWidth = kCellWidth);

// Whether a character's ninth dot repeats its eighth rather than showing the background: the
// line-drawing characters 0xC0..0xDF, so that their horizontal lines join from cell to cell.
bool RepeatsEighthDot(std::uint8_t character);

// Graphics modes: the visible page's pixels. Text mode: 640x400, each cell drawn with the 8x16
// font in its attribute's colours (blinking characters shown in their "on" phase).
IndexedImage RenderVisiblePage(const Display& display);
// Renders text row `row` (from 0) of the visible text page into `image`, a picture from
// BlankImageFor whose width gives the cells' width: 8 dots, or 9 with the ninth-dot rule.
void RenderTextRow(const Display& display, int row, bool blinkOn, IndexedImage& image);

}  // namespace velmo
