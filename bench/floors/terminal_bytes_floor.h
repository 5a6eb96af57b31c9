// The floor of the terminal's text bytes: the fewest bytes that bring a terminal showing one
// text page to the next, cell by cell in reading order, with the control sequences the painters
// may use (CUP, CHA, CUF, CUB, CUU, CUD, SGR; no carriage return, whose meaning is the terminal
// driver's setting). Each gap between two changed cells is crossed by the shortest move or by
// writing its cells again in their own colours, whichever is shorter; each colour change by the
// fewer parameters, changed ones only or a reset and all of them.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "display/page.h"
#include "display/palette.h"
#include "hosts/terminal/painters/colours.h"

namespace velmo::bench {

class TerminalBytesFloor {
 public:
  TerminalBytesFloor(TerminalColourDepth depth, int columns, int rows, int top, int left)
      : depth_(depth), columns_(columns), rows_(rows), top_(top), left_(left) {}

  // The bytes from the page last given (or a cleared terminal) to `cells`, the cursor then put
  // at (cursorRow, cursorColumn) of the page and shown, or hidden when cursorRow < 0.
  std::size_t Next(const std::vector<TextCell>& cells, const std::array<Rgb, 16>& palette, int cursorRow,
                   int cursorColumn);

 private:
  [[nodiscard]] std::size_t Move(int row, int column) const;
  [[nodiscard]] std::size_t Colours(int from, int to) const;

  TerminalColourDepth depth_;
  int columns_;
  int rows_;
  int top_;
  int left_;
  std::vector<TextCell> shown_;
  std::array<Rgb, 16> palette_{};
  int attribute_ = -1;     // the terminal's colours as an attribute, -1 unknown
  int row_ = -1;           // the terminal's cursor, -1 unknown
  int column_ = -1;        // -1 unknown (after a row's last column)
  int cursorShown_ = -1;
};

}  // namespace velmo::bench
