// 4:3 in cells: columns x cellWidth : rows x cellHeight = 4 : 3.
#include "hosts/terminal/painters/graphics_layout.h"

#include <algorithm>
#include <cmath>

namespace velmo {

CellBlock FitPictureInTerminal(int terminalRows, int terminalColumns, double cellAspect) {
  const double columnsPerRow = 4.0 / 3.0 * cellAspect;
  CellBlock block;
  // Half a column of slack: 133 columns make a 4:3 picture of 50 rows, within a quarter percent.
  block.rows = std::min(terminalRows, static_cast<int>(std::floor((terminalColumns + 0.5) / columnsPerRow)));
  block.rows = std::max(block.rows, 1);
  block.columns = std::clamp(static_cast<int>(std::lround(block.rows * columnsPerRow)), 1, std::max(terminalColumns, 1));
  block.top = std::max(0, (terminalRows - block.rows) / 2);
  block.left = std::max(0, (terminalColumns - block.columns) / 2);
  return block;
}

}  // namespace velmo
