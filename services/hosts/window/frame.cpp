// Keeps the window's picture in step with the visible page, row by row, so that a present only
// converts and scales what changed.
#include "hosts/window/frame.h"

#include <algorithm>
#include <cstring>

#include "display/display.h"

namespace velmo {
namespace {

// The adapter's underline cursor in an 8x16 cell: scan lines 13 and 14.
constexpr int kCursorFirstLine = 13;
constexpr int kCursorLastLine = 14;
// Integer division gives 14,285,714 ns a frame.
constexpr std::chrono::nanoseconds kRefreshPeriod{1'000'000'000 / 70};
constexpr long kCursorToggleFrames = 8;
constexpr long kCharacterToggleFrames = 16;

// Bit 7 of a cell's attribute marks it as blinking; one such cell is enough for the whole row to
// be redrawn at each character flip.
bool RowBlinks(const DisplayPage& page, int row, int columns) {
  const auto first = page.cells.begin() + static_cast<std::ptrdiff_t>(row * columns);
  return std::any_of(first, first + columns, [](const TextCell& cell) { return (cell.attribute & 0x80) != 0; });
}

}  // namespace

// Both phases start on and come from whole elapsed frames. At 200 ms, 14 frames have passed: 14 /
// 16 = 0 is even, so characters show; 14 / 8 = 1 is odd, so the cursor is hidden.
BlinkPhase BlinkPhaseAt(std::chrono::steady_clock::duration sinceStart) {
  const long frames = static_cast<long>(sinceStart / kRefreshPeriod);
  return {(frames / kCharacterToggleFrames) % 2 == 0, (frames / kCursorToggleFrames) % 2 == 0};
}

// Works through StartOver, whose mode comparison then fails; the picture and the pending changed
// rows stay as they are until that update.
void WindowFrame::Invalidate() { drawnMode_ = -1; }

// A new mode, page or palette makes the old picture useless, so the image and the row tables are
// sized afresh for the mode. Changed rows not yet taken are dropped here, which is harmless
// because the caller then redraws everything and marks it again.
bool WindowFrame::StartOver(const Display& display) {
  const ModeInfo& mode = display.Mode();
  if (mode.number == drawnMode_ && display.VisiblePage() == drawnPage_ && display.Palette() == palette_) {
    return false;
  }
  drawnMode_ = mode.number;
  drawnPage_ = display.VisiblePage();
  palette_ = display.Palette();
  image_ = BlankImageFor(mode);
  rowBlinks_.assign(static_cast<std::size_t>(mode.textRows), false);
  changedRows_.assign(static_cast<std::size_t>(image_.height), false);
  drawnCursor_ = CursorMark{};
  drawnVersion_ = 0;
  return true;
}

// Versions count up across the whole display, so a row changed since the last update exactly
// when its version is above the page's version then.
bool WindowFrame::Update(const Display& display, BlinkPhase phase) {
  // Must come first: the updates below index the image and row tables that this sizes.
  const bool all = StartOver(display);
  const std::uint64_t version = display.Visible().version;
  bool changed = false;
  if (display.Mode().IsGraphics()) {
    if (all || version != drawnVersion_) changed = UpdateGraphics(display, all);
  } else {
    changed = UpdateText(display, phase, all);
  }
  // Stored only now, since the updates compare against the previous version and phase.
  drawnVersion_ = version;
  drawnPhase_ = phase;
  return changed;
}

// Turns the display's cursor, counted from 1, into a mark counted from 0. Hidden, blinked off and
// off screen all give the same row -1, so moving between those states redraws nothing.
WindowFrame::CursorMark WindowFrame::CursorToDraw(const Display& display, BlinkPhase phase) const {
  const ModeInfo& mode = display.Mode();
  const Cursor& cursor = display.cursor;
  const bool onScreen = cursor.row >= 1 && cursor.row <= mode.textRows && cursor.column >= 1 &&
                        cursor.column <= mode.textColumns;
  if (!cursor.shown || !phase.cursorOn || !onScreen) return CursorMark{};
  return CursorMark{cursor.row - 1, cursor.column - 1};
}

bool WindowFrame::UpdateText(const Display& display, BlinkPhase phase, bool all) {
  const DisplayPage& page = display.Visible();
  const CursorMark cursor = CursorToDraw(display, phase);
  const bool blinkFlipped = phase.charactersOn != drawnPhase_.charactersOn;
  const bool cursorMoved = cursor != drawnCursor_;
  if (!all && page.version == drawnVersion_ && !cursorMoved &&
      !(blinkFlipped && std::find(rowBlinks_.begin(), rowBlinks_.end(), true) != rowBlinks_.end())) {
    return false;
  }
  bool changed = false;
  const int columns = display.Mode().textColumns;
  for (int row = 0; row < display.Mode().textRows; ++row) {
    const auto index = static_cast<std::size_t>(row);
    // A moved cursor touches two rows: going from row 4 to row 5, row 4 is rendered again to erase
    // it and row 5 to show it. When it blinks off, the new row is -1 and only the old one matches.
    const bool redraw = all || page.rowVersions[index] > drawnVersion_ ||
                        (blinkFlipped && rowBlinks_[index]) ||
                        (cursorMoved && (row == cursor.row || row == drawnCursor_.row));
    if (!redraw) continue;
    RenderTextRow(display, row, phase.charactersOn, image_);
    // Rendering the row has overwritten the cursor, so it is put back whatever the reason for the
    // redraw.
    if (row == cursor.row) DrawCursor(display, cursor);
    rowBlinks_[index] = RowBlinks(page, row, columns);
    MarkRows(row * kTextCellHeight, (row + 1) * kTextCellHeight);
    changed = true;
  }
  drawnCursor_ = cursor;
  return changed;
}

// The cursor is drawn in the foreground colour of the character beneath it.
void WindowFrame::DrawCursor(const Display& display, CursorMark cursor) {
  const TextCell cell =
      display.Visible().cells[static_cast<std::size_t>(cursor.row * display.Mode().textColumns + cursor.column)];
  const auto colour = static_cast<std::uint8_t>(cell.attribute & 0x0F);
  for (int line = kCursorFirstLine; line <= kCursorLastLine; ++line) {
    std::uint8_t* pixel = image_.pixels.data() +
                          (cursor.row * kTextCellHeight + line) * image_.width + cursor.column * kCellWidth;
    std::memset(pixel, colour, kCellWidth);
  }
}

bool WindowFrame::UpdateGraphics(const Display& display, bool all) {
  const DisplayPage& page = display.Visible();
  const auto width = static_cast<std::size_t>(image_.width);
  bool changed = false;
  for (int y = 0; y < image_.height; ++y) {
    const auto index = static_cast<std::size_t>(y);
    // In graphics modes the row versions are indexed by pixel row, in text modes by text row.
    if (!all && page.rowVersions[index] <= drawnVersion_) continue;
    std::memcpy(image_.pixels.data() + index * width, page.pixels.data() + index * width, width);
    changedRows_[index] = true;
    changed = true;
  }
  return changed;
}

void WindowFrame::MarkRows(int first, int end) {
  std::fill(changedRows_.begin() + first, changedRows_.begin() + end, true);
}

// Changed rows 3, 4, 5 and 9 give the spans {3, 6} and {9, 10}. The inner loop clears each flag as
// it passes and stops on an unchanged row, which the outer loop can skip.
std::vector<RowSpan> WindowFrame::TakeChangedRows() {
  std::vector<RowSpan> spans;
  const int height = static_cast<int>(changedRows_.size());
  for (int y = 0; y < height; ++y) {
    if (!changedRows_[static_cast<std::size_t>(y)]) continue;
    const int first = y;
    while (y < height && changedRows_[static_cast<std::size_t>(y)]) changedRows_[static_cast<std::size_t>(y++)] = false;
    spans.push_back({first, y});
  }
  return spans;
}

}  // namespace velmo
