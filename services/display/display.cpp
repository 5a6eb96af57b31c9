// State changes of the display model, with the per-row versions that hosts redraw from.
#include "display/display.h"

#include <algorithm>
#include <cstring>

namespace velmo {

namespace {

// Every page of `mode`, allocated but not yet cleared.
std::vector<DisplayPage> AllocatePages(const ModeInfo& mode) {
  std::vector<DisplayPage> pages(static_cast<std::size_t>(mode.pageCount));
  const auto cellCount = static_cast<std::size_t>(mode.textColumns * mode.textRows);
  const std::size_t rowCount = mode.IsGraphics() ? static_cast<std::size_t>(mode.height)
                                                 : static_cast<std::size_t>(mode.textRows);
  for (DisplayPage& page : pages) {
    page.cells.assign(cellCount, TextCell{});
    if (mode.IsGraphics()) page.pixels = PixelBuffer(static_cast<std::size_t>(mode.width * mode.height));
    page.rowVersions.assign(rowCount, 0);
  }
  return pages;
}

}  // namespace

Display::Display() : mode_(&TextMode()) {
  InstallPages(AllocatePages(*mode_));
  foreground = mode_->defaultForeground;
  background = mode_->defaultBackground;
  used_ = false;  // the display as found is not the program's doing
}

void Display::SetMode(const ModeInfo& mode) {
  // The new pages are had first: when their memory cannot be had, the display stays as it was.
  std::vector<DisplayPage> pages = AllocatePages(mode);
  mode_ = &mode;
  activePage_ = 0;
  visiblePage_ = 0;
  foreground = mode.defaultForeground;
  background = mode.defaultBackground;
  cursor = Cursor{};
  InstallPages(std::move(pages));
  used_ = true;
}

void Display::SelectPages(int active, int visible) {
  activePage_ = active;
  visiblePage_ = visible;
  used_ = true;
}

std::uint8_t Display::TextAttribute() const {
  const auto blink = static_cast<std::uint8_t>((foreground & 0x10) << 3);
  return static_cast<std::uint8_t>(blink | ((background & 0x07) << 4) | (foreground & 0x0F));
}

void Display::InstallPages(std::vector<DisplayPage> pages) {
  pages_ = std::move(pages);
  for (DisplayPage& page : pages_) ClearPage(page);
}

void Display::ClearPage(DisplayPage& page) {
  if (mode_->IsGraphics()) {
    std::memset(page.pixels.data(), 0, page.pixels.size());
    std::fill(page.cells.begin(), page.cells.end(), TextCell{' ', 0});
  } else {
    std::fill(page.cells.begin(), page.cells.end(), TextCell{' ', TextAttribute()});
  }
  Touch(page, 0, static_cast<int>(page.rowVersions.size()) - 1);
}

void Display::Touch(DisplayPage& page, int firstRow, int lastRow) {
  page.version = ++nextVersion_;
  std::fill(page.rowVersions.begin() + firstRow, page.rowVersions.begin() + lastRow + 1,
            page.version);
  used_ = true;
}

void Display::PlotPixels(std::span<const PixelPoint> points, std::uint8_t colour) {
  const int width = mode_->width;
  const int height = mode_->height;
  DisplayPage& page = ActivePageData();
  std::uint8_t* pixels = page.pixels.data();
  std::uint64_t* rowVersions = page.rowVersions.data();
  const std::uint64_t version = ++nextVersion_;
  for (const auto& [x, y] : points) {
    if (x < 0 || y < 0 || x >= width || y >= height) continue;
    pixels[y * width + x] = colour;
    rowVersions[y] = version;
  }
  page.version = version;
  used_ = true;
}

void Display::FillRect(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, mode_->width - 1);
  y2 = std::min(y2, mode_->height - 1);
  if (x1 > x2 || y1 > y2) return;
  DisplayPage& page = ActivePageData();
  const auto span = static_cast<std::size_t>(x2 - x1 + 1);
  const int width = mode_->width;  // held here: the byte stores could alias the model
  std::uint8_t* row = page.pixels.data() + y1 * width + x1;
  if (span >= 8 && span <= 16) {
    // A narrow box: two overlapping 8-byte stores a row instead of a call.
    const std::uint64_t pattern = 0x0101010101010101ULL * colour;
    for (int y = y1; y <= y2; ++y, row += width) {
      std::memcpy(row, &pattern, 8);
      std::memcpy(row + span - 8, &pattern, 8);
    }
  } else {
    for (int y = y1; y <= y2; ++y, row += width) std::memset(row, colour, span);
  }
  Touch(page, y1, y2);
}

int Display::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= mode_->width || y >= mode_->height) return -1;
  return Page(activePage_).pixels.data()[y * mode_->width + x];
}

void Display::PutCharacter(int row, int column, std::uint8_t character) {
  DisplayPage& page = ActivePageData();
  const auto index = static_cast<std::size_t>((row - 1) * mode_->textColumns + (column - 1));
  if (!mode_->IsGraphics()) {
    page.cells[index] = TextCell{character, TextAttribute()};
    Touch(page, row - 1, row - 1);
    return;
  }
  const auto colour = static_cast<std::uint8_t>(foreground & 0x0F);
  page.cells[index] = TextCell{character, colour};
  DrawGlyph(row, column, character, colour);
}

// A character cell in a graphics mode: glyph pixels in the foreground colour, the rest colour 0.
void Display::DrawGlyph(int row, int column, std::uint8_t character, std::uint8_t colour) {
  DisplayPage& page = ActivePageData();
  const std::span<const std::uint8_t> glyph = GlyphRows(mode_->font, character);
  const int top = (row - 1) * mode_->cellHeight;
  const int left = (column - 1) * 8;
  for (int glyphRow = 0; glyphRow < mode_->cellHeight; ++glyphRow) {
    std::uint8_t* pixel = page.pixels.data() + (top + glyphRow) * mode_->width + left;
    const std::uint8_t bits = glyph[static_cast<std::size_t>(glyphRow)];
    for (int bit = 0; bit < 8; ++bit) pixel[bit] = (bits & (0x80 >> bit)) ? colour : 0;
  }
  Touch(page, top, top + mode_->cellHeight - 1);
}

void Display::ScrollActivePageUp() {
  DisplayPage& page = ActivePageData();
  const auto columns = static_cast<std::size_t>(mode_->textColumns);
  std::move(page.cells.begin() + static_cast<std::ptrdiff_t>(columns), page.cells.end(),
            page.cells.begin());
  const TextCell blank = mode_->IsGraphics() ? TextCell{' ', 0} : TextCell{' ', TextAttribute()};
  std::fill(page.cells.end() - static_cast<std::ptrdiff_t>(columns), page.cells.end(), blank);
  if (mode_->IsGraphics()) {
    const auto rowBytes = static_cast<std::size_t>(mode_->width * mode_->cellHeight);
    std::memmove(page.pixels.data(), page.pixels.data() + rowBytes, page.pixels.size() - rowBytes);
    std::memset(page.pixels.data() + page.pixels.size() - rowBytes, 0, rowBytes);
  }
  Touch(page, 0, static_cast<int>(page.rowVersions.size()) - 1);
}

void Display::ClearActivePage() { ClearPage(ActivePageData()); }

void Display::CopyPage(int source, int destination) {
  const DisplayPage& from = pages_[static_cast<std::size_t>(source)];
  DisplayPage& to = pages_[static_cast<std::size_t>(destination)];
  if (from.pixels.size() > 0) std::memcpy(to.pixels.data(), from.pixels.data(), from.pixels.size());
  to.cells = from.cells;
  Touch(to, 0, static_cast<int>(to.rowVersions.size()) - 1);
}

}  // namespace velmo
