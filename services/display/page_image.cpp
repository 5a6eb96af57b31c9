// Rendering of the visible page into colour indices, shared by snapshots and hosts.
#include "display/page_image.h"

#include <cstring>

#include "display/display.h"

namespace velmo {
// Turns the display's visible page into one colour index per byte. RenderVisiblePage gets a zeroed
// picture from BlankImageFor, then copies a graphics page whole or has RenderTextRow draw each
// text row. RenderTextRow also works alone on one row, provided the picture was sized for the
// display's current mode.
IndexedImage BlankImageFor(const ModeInfo& mode, int cellWidth) {
  IndexedImage image;
  image.width = mode.IsGraphics() ? mode.width : mode.textColumns * cellWidth;
  image.height = mode.IsGraphics() ? mode.height : mode.textRows * kTextCellHeight;
  image.pixels.assign(static_cast<std::size_t>(image.width * image.height), 0);
  return image;
}

bool RepeatsEighthDot(std::uint8_t character) { return character >= 0xC0 && character <= 0xDF; }

void RenderTextRow(const Display& display, int row, bool blinkOn, IndexedImage& image) {
  const ModeInfo& mode = display.Mode();
  const DisplayPage& page = display.Visible();
  // Recovered from the picture itself: 720 / 80 gives 9 dots, 640 / 80 gives 8.
  const int cellWidth = image.width / mode.textColumns;
  for (int column = 0; column < mode.textColumns; ++column) {
    const TextCell cell = page.cells[static_cast<std::size_t>(row * mode.textColumns + column)];
    const auto foreground = static_cast<std::uint8_t>(cell.attribute & 0x0F);
    // Three bits only, as bit 7 is blink: 0x9E is foreground 14 on background 1, blinking.
    const auto background = static_cast<std::uint8_t>((cell.attribute >> 4) & 0x07);
    const bool hidden = (cell.attribute & 0x80) != 0 && !blinkOn;
    const auto glyph = GlyphRows(CellFont::k8x16, cell.character);
    const bool repeats = RepeatsEighthDot(cell.character);
    for (int y = 0; y < kTextCellHeight; ++y) {
      const std::uint8_t bits = hidden ? 0 : glyph[static_cast<std::size_t>(y)];
      std::uint8_t* out = image.pixels.data() + (row * kTextCellHeight + y) * image.width + column * cellWidth;
      for (int x = 0; x < kCellWidth; ++x) out[x] = (bits & (0x80 >> x)) ? foreground : background;
      // Skipped for 8-dot cells, where this write would land in the next cell or, at the last one,
      // past the buffer.
      if (cellWidth > kCellWidth) out[kCellWidth] = repeats && (bits & 0x01) ? foreground : background;
    }
  }
}

IndexedImage RenderVisiblePage(const Display& display) {
  const ModeInfo& mode = display.Mode();
  IndexedImage image = BlankImageFor(mode);
  if (mode.IsGraphics()) {
    // The length comes from the picture, so the page must hold at least width * height bytes.
    std::memcpy(image.pixels.data(), display.Visible().pixels.data(), image.pixels.size());
    return image;
  }
  for (int row = 0; row < mode.textRows; ++row) RenderTextRow(display, row, true, image);
  return image;
}

}  // namespace velmo
