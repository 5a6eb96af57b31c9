// Where a graphics mode's picture goes in a terminal: the largest 4:3 block of cells, centred,
// each cell showing two pixels one above the other (the upper half block and its background).
#pragma once

namespace velmo {

struct CellBlock {
  int top = 0;   // 0-based terminal row
  int left = 0;  // 0-based terminal column
  int rows = 0;
  int columns = 0;
  friend bool operator==(const CellBlock&, const CellBlock&) = default;
};

// `cellAspect` is a cell's height over its width (2 on most terminals; from the pixel size the
// terminal reports when it does).
CellBlock FitPictureInTerminal(int terminalRows, int terminalColumns, double cellAspect);

}  // namespace velmo
