// The shortest way to move a terminal's cursor from where a painter left it: absolute, along
// the row or between rows.
#pragma once

#include <string>

namespace velmo {

// Where a painter knows the cursor stands, 0-based; -1 where it does not know. After a write to
// a line's last column the cursor waits to wrap, and there only its row is known: a relative
// move along the row means different things to different terminals from that state.
struct CursorSpot {
  int row = -1;
  int column = -1;
  friend bool operator==(const CursorSpot&, const CursorSpot&) = default;
};

// Appends the fewest bytes that bring the cursor from `from` to `to` (both 0-based; `to` known),
// of CUP, CHA, CUF, CUB, CUU and CUD, which never scroll or write a cell.
void AppendCursorMove(CursorSpot from, CursorSpot to, std::string& out);
// How many bytes AppendCursorMove would append.
int CursorMoveLength(CursorSpot from, CursorSpot to);

// Appends the decimal digits of `number` (>= 0).
void AppendNumber(std::string& out, int number);

}  // namespace velmo
