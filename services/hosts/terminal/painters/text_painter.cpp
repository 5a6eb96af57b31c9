// Cell diff painting of the 80-column text screen.
#include "hosts/terminal/painters/text_painter.h"

#include "display/cp437.h"
#include "display/visible_picture.h"
#include "display/utf8.h"

namespace velmo {
namespace {

// Brings a terminal that shows a text page up to date by comparing each cell with a stored copy
// and sending escape sequences and UTF-8 for the differences alone. Paint() walks the page row by
// row, moves the cursor only where a run of changed cells breaks, and leaves the colours to
// WriteAttribute(). Cells are compared by character and attribute, so a changed palette alone
// rewrites nothing until Invalidate() is called.
void MoveTo(int row, int column, std::string& out) {
  out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

// No attribute, cursor state or one-based cursor row equals -1, so the next paint cannot take any
// of them for already sent.
void TerminalTextPainter::Invalidate() {
  drawn_.clear();
  drawnAttribute_ = -1;
  cursorShown_ = -1;
  cursorRow_ = -1;
}

// Attribute 0x9E gives foreground 14, background 1 and, from its top bit, blinking. The leading 0
// resets the terminal first, as blinking would otherwise carry over from the attribute before.
void TerminalTextPainter::WriteAttribute(const VisiblePicture& picture, std::uint8_t attribute, std::string& out) {
  if (drawnAttribute_ == attribute) return;
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const auto& palette = picture.Palette();
  out += "\x1b[0;";
  if (attribute & 0x80) out += "5;";
  out += ColourParameters(depth_, foreground, palette[static_cast<std::size_t>(foreground)], false) + ";" +
         ColourParameters(depth_, background, palette[static_cast<std::size_t>(background)], true) + "m";
  drawnAttribute_ = attribute;
}

void TerminalTextPainter::Paint(const VisiblePicture& picture, int top, int left, std::string& out) {
  const ModeInfo& mode = picture.Mode();
  const std::vector<TextCell>& cells = picture.Cells();
  if (drawn_.size() != cells.size()) {
    drawn_.assign(cells.size(), TextCell{0, 0});
    drawnAttribute_ = -1;
  }
  const std::size_t startSize = out.size();
  int nextIndex = -1;  // the cell the terminal's cursor stands on after the last write
  for (int row = 0; row < mode.textRows; ++row) {
    for (int column = 0; column < mode.textColumns; ++column) {
      const int index = row * mode.textColumns + column;
      const TextCell cell = cells[static_cast<std::size_t>(index)];
      if (drawn_[static_cast<std::size_t>(index)] == cell) continue;
      if (index != nextIndex) MoveTo(top + row, left + column, out);
      WriteAttribute(picture, cell.attribute, out);
      const char32_t shown = cell.character == 0 ? U' ' : Cp437ToUnicode(cell.character);
      AppendUtf8(out, shown);
      drawn_[static_cast<std::size_t>(index)] = cell;
      // The last column leaves the terminal's cursor in a pending-wrap state: always re-place.
      nextIndex = column + 1 < mode.textColumns ? index + 1 : -1;
    }
  }
  // The terminal blinks its own cursor: only its place and whether it shows are ours.
  const DrawnCursor place = picture.CursorPlace();
  const int shownNow = place.row >= 0 ? 1 : 0;
  const bool wrote = out.size() != startSize;
  const bool moved = place.row + 1 != cursorRow_ || place.column + 1 != cursorColumn_;
  // Writing cells drags the terminal's cursor along, so it is put back after any output, even when
  // its place on the page is unchanged.
  if (shownNow == 1 && (wrote || moved || cursorShown_ != 1)) {
    MoveTo(top + place.row, left + place.column, out);
    cursorRow_ = place.row + 1;
    cursorColumn_ = place.column + 1;
  }
  if (shownNow != cursorShown_) {
    out += shownNow == 1 ? "\x1b[?25h" : "\x1b[?25l";
    cursorShown_ = shownNow;
  }
}

}  // namespace velmo
