// The fewest bytes of a cursor move, counted from the control sequences' own form: CUP with
// parameters of 1 left out, or CUU/CUD then CHA, CUF or CUB along the row. No carriage return,
// whose meaning is the terminal driver's setting. Shared by the floors of every cell-based kind.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>

namespace velmo::bench {

inline std::size_t DigitCount(int number) { return std::to_string(number).size(); }

// ESC [ n F, n left out when it is 1.
inline std::size_t CountedSequence(int n) { return 3 + (n == 1 ? 0 : DigitCount(n)); }

// From (fromRow, fromColumn) to (row, column), 0-based; fromRow -1: nowhere known, fromColumn -1:
// the row known but not the column (a pending wrap).
inline std::size_t FewestMoveBytes(int fromRow, int fromColumn, int row, int column) {
  if (row == fromRow && column == fromColumn) return 0;
  const std::size_t absolute = 3 + (row > 0 ? DigitCount(row + 1) : 0) + (column > 0 ? 1 + DigitCount(column + 1) : 0);
  if (fromRow < 0) return absolute;
  std::size_t along = CountedSequence(column + 1);
  if (fromColumn >= 0 && column == fromColumn) along = 0;
  if (fromColumn >= 0 && column != fromColumn) along = std::min(along, CountedSequence(std::abs(column - fromColumn)));
  const std::size_t vertical = row == fromRow ? 0 : CountedSequence(std::abs(row - fromRow));
  return std::min(absolute, vertical + along);
}

}  // namespace velmo::bench
