// Painting the host's overlay with the display's font.
#include "hosts/window/overlay.h"

#include <algorithm>
#include <string>

#include "display/fonts.h"

namespace velmo {
namespace {

// Turns the host's status line and help into opaque pixel boxes for a presenter to draw over the
// picture. PaintOverlay fits a 4:3 picture into the drawable, derives a whole text scale from it,
// lays out each box and paints it through TextBox and WriteText, then clips it to the drawable.
// OverlayCache keeps the result: Set only marks it stale, and the next Boxes call repaints. A
// reader comparing Generation must therefore call Boxes first.
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
constexpr std::uint32_t kText = 0xFFFFFF;
constexpr std::uint32_t kStatusBackground = 0x0000AA;  // the VGA's blue
constexpr std::uint32_t kHelpBackground = 0x000000;
constexpr std::uint32_t kHelpFrame = 0xAAAAAA;

// Writes `text` into the box at text row `row`, from `padding` pixels in.
void WriteText(OverlayBox& box, const std::string& text, int row, int scale, int padding) {
  const int glyphWidth = kGlyphWidth * scale;
  for (std::size_t column = 0; column < text.size(); ++column) {
    const int left = padding + static_cast<int>(column) * glyphWidth;
    if (left + glyphWidth > box.place.width) return;
    // Each byte is one glyph; the cast keeps codes above 127 from becoming negative indexes.
    const auto rows = GlyphRows(CellFont::k8x16, static_cast<std::uint8_t>(text[column]));
    for (int y = 0; y < kGlyphHeight * scale; ++y) {
      const std::uint8_t bits = rows[static_cast<std::size_t>(y / scale)];
      const int top = padding + row * kGlyphHeight * scale + y;
      if (top >= box.place.height) return;
      std::uint32_t* out = box.pixels.data() + static_cast<std::size_t>(top) * static_cast<std::size_t>(box.place.width);
      for (int x = 0; x < glyphWidth; ++x) {
        // The top bit is the leftmost pixel. At scale 2, x 0 and 1 test 0x80, x 2 and 3 test 0x40.
        if ((bits & (0x80 >> (x / scale))) != 0) out[left + x] = kText;
      }
    }
  }
}

OverlayBox TextBox(const std::vector<std::string>& lines, PixelRect place, int scale, int padding, std::uint32_t background) {
  OverlayBox box{place, std::vector<std::uint32_t>(static_cast<std::size_t>(place.width) * static_cast<std::size_t>(place.height), background)};
  for (std::size_t row = 0; row < lines.size(); ++row) WriteText(box, lines[row], static_cast<int>(row), scale, padding);
  return box;
}

void Frame(OverlayBox& box, int thickness, std::uint32_t colour) {
  for (int y = 0; y < box.place.height; ++y) {
    for (int x = 0; x < box.place.width; ++x) {
      const bool edge = x < thickness || y < thickness || x >= box.place.width - thickness || y >= box.place.height - thickness;
      if (edge) box.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(box.place.width) + static_cast<std::size_t>(x)] = colour;
    }
  }
}

// The status line's parts, as many on a row as fit in `columns`.
std::vector<std::string> WrapStatus(const std::string& status, std::size_t columns) {
  std::vector<std::string> rows;
  std::string row;
  std::size_t at = 0;
  // With no separator left, `at` becomes size + 3 and the loop ends; at exactly size, substr still
  // accepts it and gives an empty part.
  while (at <= status.size()) {
    const std::size_t separator = std::min(status.find(" | ", at), status.size());
    const std::string part = status.substr(at, separator - at);
    // The 3 is the separator's length: with 20 columns, parts of 6 and 9 share a row (18), and a
    // further 4 would make 25 and start a new one. A part longer than `columns` gets its own row,
    // uncut here.
    if (!row.empty() && row.size() + 3 + part.size() > columns) {
      rows.push_back(row);
      row.clear();
    }
    row += (row.empty() ? "" : " | ") + part;
    at = separator + 3;
  }
  if (!row.empty()) rows.push_back(row);
  return rows;
}

// Clips a box's place to the drawable (the pixels stay as painted; only the place shrinks).
OverlayBox Clipped(OverlayBox box, int width, int height) {
  const int clippedWidth = std::min(box.place.width, width - box.place.x);
  const int clippedHeight = std::min(box.place.height, height - box.place.y);
  if (clippedWidth == box.place.width && clippedHeight == box.place.height) return box;
  OverlayBox clipped{{box.place.x, box.place.y, std::max(clippedWidth, 0), std::max(clippedHeight, 0)}, {}};
  // Rows are copied out one by one because readers take place.width as the row length; shrinking
  // the place alone would skew the image.
  for (int y = 0; y < clipped.place.height; ++y) {
    const auto from = box.pixels.begin() + static_cast<std::ptrdiff_t>(y) * box.place.width;
    clipped.pixels.insert(clipped.pixels.end(), from, from + clipped.place.width);
  }
  return clipped;
}

}  // namespace

std::vector<OverlayBox> PaintOverlay(const HostOverlay& overlay, int drawableWidth, int drawableHeight) {
  std::vector<OverlayBox> boxes;
  const PixelRect picture = FitFourByThree(drawableWidth, drawableHeight);
  if (picture.width <= 0 || picture.height <= 0) return boxes;
  // A 1280x960 picture gives min(1280 / 640, 960 / 480) = 2; one below 640x480 gives 0, raised to
  // 1.
  const int scale = std::max(1, std::min(picture.width / (80 * kGlyphWidth), picture.height / (30 * kGlyphHeight)));
  const int padding = 2 * scale;
  const int lineHeight = kGlyphHeight * scale;
  if (!overlay.status.empty()) {
    // At 1280 wide and scale 2, padding is 4, so (1280 - 8) / 16 = 79 columns.
    const auto columns = static_cast<std::size_t>(std::max(1, (picture.width - 2 * padding) / (kGlyphWidth * scale)));
    const std::vector<std::string> rows = WrapStatus(overlay.status, columns);
    std::size_t widest = 0;
    for (const std::string& row : rows) widest = std::max(widest, row.size());
    const PixelRect place{picture.x, picture.y, static_cast<int>(widest) * kGlyphWidth * scale + 2 * padding,
                          static_cast<int>(rows.size()) * lineHeight + 2 * padding};
    boxes.push_back(Clipped(TextBox(rows, place, scale, padding, kStatusBackground), drawableWidth, drawableHeight));
  }
  if (!overlay.help.empty()) {
    std::size_t widest = 0;
    for (const std::string& line : overlay.help) widest = std::max(widest, line.size());
    const int framePadding = 3 * padding;
    const int width = static_cast<int>(widest) * kGlyphWidth * scale + 2 * framePadding;
    const int height = static_cast<int>(overlay.help.size()) * lineHeight + 2 * framePadding;
    // A box larger than the picture would get a negative offset; holding it at 0 keeps the text's
    // start visible and leaves the excess to the right and bottom, where Clipped cuts.
    const PixelRect place{std::max(0, picture.x + (picture.width - width) / 2), std::max(0, picture.y + (picture.height - height) / 2),
                          width, height};
    OverlayBox box = TextBox(overlay.help, place, scale, framePadding, kHelpBackground);
    Frame(box, scale, kHelpFrame);
    // Added after the status box, so it is drawn on top where the two overlap.
    boxes.push_back(Clipped(std::move(box), drawableWidth, drawableHeight));
  }
  return boxes;
}

void OverlayCache::Set(const HostOverlay& overlay) {
  if (overlay == overlay_) return;
  overlay_ = overlay;
  // No drawable is -1 wide, so the next Boxes call repaints even at an unchanged size.
  width_ = -1;
}

const std::vector<OverlayBox>& OverlayCache::Boxes(int drawableWidth, int drawableHeight) {
  if (drawableWidth != width_ || drawableHeight != height_) {
    boxes_ = overlay_.Empty() ? std::vector<OverlayBox>{} : PaintOverlay(overlay_, drawableWidth, drawableHeight);
    width_ = drawableWidth;
    height_ = drawableHeight;
    // Counted for an empty overlay too, so that a presenter discards the textures of the one
    // before.
    ++generation_;
  }
  return boxes_;
}

}  // namespace velmo
