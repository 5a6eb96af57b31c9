// The fewest bytes for a text page's changes, counted from the control sequences' own form.
#include "floors/terminal_bytes_floor.h"

#include <algorithm>

#include "display/cp437.h"
#include "floors/fewest_moves.h"

namespace velmo::bench {
namespace {

// Prices the step from one text page to the next by simulating what the terminal holds: the cells
// shown, the current attribute, the cursor and its visibility. Next visits the cells in reading
// order and, for each changed one, takes the cheaper of a move and a rewritten gap, using Move,
// Colours and this glyph length. That state carries over between calls, so pages must be given in
// the order they are displayed.
std::size_t GlyphBytes(const TextCell& cell) {
  const char32_t shown = cell.character == 0 ? U' ' : Cp437ToUnicode(cell.character);
  return shown < 0x80 ? 1 : shown < 0x800 ? 2 : shown < 0x10000 ? 3 : 4;
}

}  // namespace

std::size_t TerminalBytesFloor::Move(int row, int column) const { return FewestMoveBytes(row_, column_, row, column); }

std::size_t TerminalBytesFloor::Colours(int from, int to) const {
  if (from == to) return 0;
  const auto parameters = [&](int colour, bool background) {
    return ColourParameters(depth_, colour, palette_[static_cast<std::size_t>(colour)], background).size();
  };
  const int foreground = to & 0x0F, background = (to >> 4) & 0x07;
  const bool blinks = (to & 0x80) != 0;
  // "0;" and, when blinking, "5;" come before both colours; from an unknown attribute this is the
  // only form that settles everything.
  const std::size_t reset = 3 + 2 + (blinks ? 2 : 0) + parameters(foreground, false) + 1 + parameters(background, true);
  if (from < 0) return reset;
  std::size_t changed = 0;
  int parts = 0;
  // Blink is switched on by "5" and off by "25": going from 0x87 to 0x07 costs 5 bytes, less than
  // a reset with both colours.
  if (blinks != ((from & 0x80) != 0)) changed += blinks ? 1 : 2, ++parts;
  if (foreground != (from & 0x0F)) changed += parameters(foreground, false), ++parts;
  if (background != ((from >> 4) & 0x07)) changed += parameters(background, true), ++parts;
  return std::min(reset, 3 + changed + static_cast<std::size_t>(parts - 1));
}

std::size_t TerminalBytesFloor::Next(const std::vector<TextCell>& cells, const std::array<Rgb, 16>& palette,
                                     int cursorRow, int cursorColumn) {
  if (shown_.size() != cells.size()) shown_.assign(cells.size(), TextCell{0, 0});
  // Colours reads the member, so it is set before the first cell is priced.
  palette_ = palette;
  std::size_t bytes = 0;
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      const auto index = static_cast<std::size_t>(row * columns_ + column);
      if (shown_[index] == cells[index]) continue;
      const int terminalRow = top_ + row, terminalColumn = left_ + column;
      // Moving there, or writing the gap again from the cursor (every cell in it unchanged).
      std::size_t moved = Move(terminalRow, terminalColumn) + Colours(attribute_, cells[index].attribute);
      // One more than the move, so the min below picks the move when there is no gap to rewrite.
      std::size_t rewritten = moved + 1;
      int gapAttribute = attribute_;
      if (row_ == terminalRow && column_ >= left_ && column_ < terminalColumn) {
        rewritten = 0;
        // Starting at or after `left_` keeps the gap within this page row. Its cells match the
        // screen, as changed ones before this were already counted.
        for (std::size_t gap = index - static_cast<std::size_t>(terminalColumn - column_); gap < index; ++gap) {
          rewritten += Colours(gapAttribute, cells[gap].attribute) + GlyphBytes(cells[gap]);
          gapAttribute = cells[gap].attribute;
        }
        // The gap may end in another attribute than it began with, so the last colour change is
        // priced from there.
        rewritten += Colours(gapAttribute, cells[index].attribute);
      }
      bytes += std::min(moved, rewritten) + GlyphBytes(cells[index]);
      attribute_ = cells[index].attribute;
      shown_[index] = cells[index];
      row_ = terminalRow;
      column_ = column + 1 < columns_ ? terminalColumn + 1 : -1;
    }
  }
  const int shown = cursorRow >= 0 ? 1 : 0;
  if (shown == 1) {
    // Priced before the cursor fields are overwritten, since Move starts from them.
    bytes += Move(top_ + cursorRow, left_ + cursorColumn);
    row_ = top_ + cursorRow;
    column_ = left_ + cursorColumn;
  }
  // `cursorShown_` starts at -1, so the first call pays for this whether the cursor is shown or
  // hidden.
  if (shown != cursorShown_) bytes += 6;  // ESC [ ? 2 5 h or l
  cursorShown_ = shown;
  return bytes;
}

}  // namespace velmo::bench
