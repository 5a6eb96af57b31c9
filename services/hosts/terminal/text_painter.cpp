// Cell diff painting of the 80-column text screen.
#include "hosts/terminal/text_painter.h"

#include "display/cp437.h"
#include "display/display.h"
#include "display/utf8.h"

namespace velmo {
namespace {

// Turns the text page into escape sequences appended to a string, sending just the cells that
// differ from what the terminal already shows. Paint compares the page with drawn_, has
// WriteAttribute change colours where needed, and places the cursor last. The remembered state
// holds only while nothing else writes to the screen; after a clear or other output, Invalidate
// has to run before the next Paint.
void MoveTo(int row, int column, std::string& out) {
  out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

// These values match no real attribute or cursor state, so the next Paint sends both anew; row -1
// alone forces the cursor move, as display rows count from 1.
void TerminalTextPainter::Invalidate() {
  drawn_.clear();
  drawnAttribute_ = -1;
  cursorShown_ = -1;
  cursorRow_ = -1;
}

void TerminalTextPainter::WriteAttribute(const Display& display, std::uint8_t attribute, std::string& out) {
  if (drawnAttribute_ == attribute) return;
  const Rgb& foreground = display.Palette()[attribute & 0x0F];
  const Rgb& background = display.Palette()[(attribute >> 4) & 0x07];
  // The leading 0 ends blinking left over from the previous attribute. For 0x9E the result is
  // blinking, foreground 14, background 1.
  out += "\x1b[0;";
  if (attribute & 0x80) out += "5;";
  out += ColourParameters(depth_, foreground, false) + ";" + ColourParameters(depth_, background, true) + "m";
  drawnAttribute_ = attribute;
}

void TerminalTextPainter::Paint(const Display& display, int top, int left, std::string& out) {
  const ModeInfo& mode = display.Mode();
  const std::vector<TextCell>& cells = display.Visible().cells;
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
      WriteAttribute(display, cell.attribute, out);
      const char32_t shown = cell.character == 0 ? U' ' : Cp437ToUnicode(cell.character);
      AppendUtf8(out, shown);
      drawn_[static_cast<std::size_t>(index)] = cell;
      // The last column leaves the terminal's cursor in a pending-wrap state: always re-place.
      nextIndex = column + 1 < mode.textColumns ? index + 1 : -1;
    }
  }
  const int shownNow = display.cursor.shown ? 1 : 0;
  const bool wrote = out.size() != startSize;
  const bool moved = display.cursor.row != cursorRow_ || display.cursor.column != cursorColumn_;
  // Writing cells drags the terminal's cursor along, so a visible one is put back even when the
  // display's cursor has not moved.
  if (shownNow == 1 && (wrote || moved || cursorShown_ != 1)) {
    MoveTo(top + display.cursor.row - 1, left + display.cursor.column - 1, out);
    cursorRow_ = display.cursor.row;
    cursorColumn_ = display.cursor.column;
  }
  if (shownNow != cursorShown_) {
    out += shownNow == 1 ? "\x1b[?25h" : "\x1b[?25l";
    cursorShown_ = shownNow;
  }
}

}  // namespace velmo
