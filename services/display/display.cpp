// State changes of the display model, with the per-row versions that hosts redraw from.
// Whole-page operations (clear, copy, scroll) write and version only the rows whose bytes
// change: velmo2 clears and copies its whole page every frame while its banner moves over about
// a sixth of the rows, and a host redraws what the versions say.
#include "display/display.h"

#include <algorithm>
#include <cstring>

namespace velmo {

namespace {

// Pixel rows are compared with memcmp, the fastest scan the C library has; a black row against
// this row of colour 0, piece by piece.
constexpr std::size_t kBlackBytes = 640;
constexpr std::uint8_t kBlack[kBlackBytes] = {};

std::uint64_t FirstWord(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Both look at the first 8 bytes inline before calling memcmp: a row that changed mostly differs
// there, and a page of such rows then costs no call per row.
bool RowIsBlack(const std::uint8_t* row, std::size_t count) {
  if (count >= sizeof(std::uint64_t) && FirstWord(row) != 0) return false;
  for (std::size_t done = 0; done < count; done += kBlackBytes) {
    if (std::memcmp(row + done, kBlack, std::min(kBlackBytes, count - done)) != 0) return false;
  }
  return true;
}

bool RowsEqual(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
  return (count < sizeof(std::uint64_t) || FirstWord(a) == FirstWord(b)) && std::memcmp(a, b, count) == 0;
}

// Copies `count` bytes unless they are equal already; true when they differed.
bool CopyIfDifferent(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
  if (RowsEqual(to, from, count)) return false;
  std::memcpy(to, from, count);
  return true;
}

// Pixel rows [first, end) that differ, written with one call when the run ends: a page whose
// every row changes costs one memcpy or memset, as it did before rows were compared.
class RowRun {
 public:
  // Adds row y; a run that y does not continue is written first.
  template <typename Write>
  void Add(int y, Write write) {
    if (first_ >= 0 && y != end_) Finish(write);
    if (first_ < 0) first_ = y;
    end_ = y + 1;
  }
  template <typename Write>
  void Finish(Write write) {
    if (first_ >= 0) write(static_cast<std::size_t>(first_), static_cast<std::size_t>(end_ - first_));
    first_ = -1;
  }

 private:
  int first_ = -1;
  int end_ = -1;
};

// The same for runs of text cells, compared as their bytes.
static_assert(sizeof(TextCell) == 2, "a text cell is its character and attribute bytes");

const std::uint8_t* BytesOf(const TextCell* cells) { return reinterpret_cast<const std::uint8_t*>(cells); }

bool CopyIfDifferent(TextCell* to, const TextCell* from, std::size_t count) {
  if (RowsEqual(BytesOf(to), BytesOf(from), count * sizeof(TextCell))) return false;
  std::copy(from, from + count, to);
  return true;
}

// Fills a run of text cells with `cell` unless they hold it already; true when they did not.
// The run holds one cell throughout when its first is that cell and each equals the next.
bool FillIfDifferent(TextCell* cells, std::size_t count, TextCell cell) {
  if (count == 0) return false;
  if (cells[0] == cell && RowsEqual(BytesOf(cells), BytesOf(cells + 1), (count - 1) * sizeof(TextCell))) return false;
  std::fill(cells, cells + count, cell);
  return true;
}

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
    if (mode.IsGraphics()) page.blackRowVersions.assign(rowCount, 0);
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

// New pages are versioned whole, whatever they hold: nothing of the old mode may be taken as
// still shown. Their pixels were allocated black.
void Display::InstallPages(std::vector<DisplayPage> pages) {
  pages_ = std::move(pages);
  for (DisplayPage& page : pages_) {
    ClearPage(page);
    Touch(page, 0, static_cast<int>(page.rowVersions.size()) - 1);
    page.blackRowVersions = page.rowVersions;
  }
}

TextCell Display::BlankCell() const { return mode_->IsGraphics() ? TextCell{' ', 0} : TextCell{' ', TextAttribute()}; }

void Display::ClearPage(DisplayPage& page) {
  RowChanges changes(*this, page);
  const auto columns = static_cast<std::size_t>(mode_->textColumns);
  for (int row = 0; row < mode_->textRows; ++row) {
    const bool changed = FillIfDifferent(page.cells.data() + static_cast<std::size_t>(row) * columns, columns, BlankCell());
    if (mode_->IsGraphics()) {
      changes.CellsChanged(changed);
    } else {
      changes.RowChanged(row, changed);
    }
  }
  if (!mode_->IsGraphics()) return;
  const auto width = static_cast<std::size_t>(mode_->width);
  std::uint8_t* pixels = page.pixels.data();
  const auto blacken = [pixels, width](std::size_t first, std::size_t rows) { std::memset(pixels + first * width, 0, rows * width); };
  RowRun toBlacken;
  for (int y = 0; y < mode_->height; ++y) {
    if (KnownBlack(page, y)) continue;
    if (!RowIsBlack(pixels + static_cast<std::size_t>(y) * width, width)) {
      toBlacken.Add(y, blacken);
      changes.RowChanged(y, true);
    }
    MarkBlack(page, y);
  }
  toBlacken.Finish(blacken);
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

// Each row takes the one below it, from the top down, so every source row is read before it is
// overwritten; the last text row becomes blank.
void Display::ScrollActivePageUp() {
  DisplayPage& page = ActivePageData();
  RowChanges changes(*this, page);
  const auto columns = static_cast<std::size_t>(mode_->textColumns);
  const int lastRow = mode_->textRows - 1;
  for (int row = 0; row < lastRow; ++row) {
    TextCell* cells = page.cells.data() + static_cast<std::size_t>(row) * columns;
    const bool changed = CopyIfDifferent(cells, cells + columns, columns);
    mode_->IsGraphics() ? changes.CellsChanged(changed) : changes.RowChanged(row, changed);
  }
  const bool blanked = FillIfDifferent(page.cells.data() + static_cast<std::size_t>(lastRow) * columns, columns, BlankCell());
  mode_->IsGraphics() ? changes.CellsChanged(blanked) : changes.RowChanged(lastRow, blanked);
  if (!mode_->IsGraphics()) return;
  const auto width = static_cast<std::size_t>(mode_->width);
  const int movedRows = mode_->height - mode_->cellHeight;
  for (int y = 0; y < mode_->height; ++y) {
    std::uint8_t* row = page.pixels.data() + static_cast<std::size_t>(y) * width;
    if (y < movedRows) {
      changes.RowChanged(y, CopyIfDifferent(row, row + static_cast<std::size_t>(mode_->cellHeight) * width, width));
    } else if (!KnownBlack(page, y)) {
      const bool changed = !RowIsBlack(row, width);
      if (changed) std::memset(row, 0, width);
      changes.RowChanged(y, changed);
      MarkBlack(page, y);
    }
  }
}

void Display::ClearActivePage() { ClearPage(ActivePageData()); }

void Display::CopyPage(int source, int destination) {
  const DisplayPage& from = pages_[static_cast<std::size_t>(source)];
  DisplayPage& to = pages_[static_cast<std::size_t>(destination)];
  RowChanges changes(*this, to);
  const auto columns = static_cast<std::size_t>(mode_->textColumns);
  for (int row = 0; row < mode_->textRows; ++row) {
    const std::size_t first = static_cast<std::size_t>(row) * columns;
    const bool changed = CopyIfDifferent(to.cells.data() + first, from.cells.data() + first, columns);
    mode_->IsGraphics() ? changes.CellsChanged(changed) : changes.RowChanged(row, changed);
  }
  if (!mode_->IsGraphics()) return;
  const auto width = static_cast<std::size_t>(mode_->width);
  std::uint8_t* target = to.pixels.data();
  const std::uint8_t* pixelsFrom = from.pixels.data();
  const auto copy = [target, pixelsFrom, width](std::size_t first, std::size_t rows) {
    std::memcpy(target + first * width, pixelsFrom + first * width, rows * width);
  };
  const auto blacken = [target, width](std::size_t first, std::size_t rows) { std::memset(target + first * width, 0, rows * width); };
  RowRun toCopy;
  RowRun toBlacken;
  for (int y = 0; y < mode_->height; ++y) {
    const bool sourceBlack = KnownBlack(from, y);
    if (sourceBlack && KnownBlack(to, y)) continue;
    const std::size_t offset = static_cast<std::size_t>(y) * width;
    if (sourceBlack) {
      // A black source row needs only the destination read.
      if (!RowIsBlack(target + offset, width)) {
        toBlacken.Add(y, blacken);
        changes.RowChanged(y, true);
      }
      MarkBlack(to, y);
    } else if (!RowsEqual(target + offset, pixelsFrom + offset, width)) {
      toCopy.Add(y, copy);
      changes.RowChanged(y, true);
    }
  }
  toCopy.Finish(copy);
  toBlacken.Finish(blacken);
}

Display::RowChanges::RowChanges(Display& display, DisplayPage& page) : page_(page), version_(++display.nextVersion_) {
  display.used_ = true;
}

Display::RowChanges::~RowChanges() {
  if (any_) page_.version = version_;
}

}  // namespace velmo
