// 4:3 in cells: columns x cellWidth : rows x cellHeight = 4 : 3. Whole-number scales: the
// largest across whose nearest 4:3 scale down fits too.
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

CellBlock FitSymbolsInTerminal(int terminalRows, int terminalColumns, double cellAspect, int pictureWidth,
                               int pictureHeight, int across, int down) {
  const int neededRows = (pictureHeight + down - 1) / down;
  const int neededColumns = (pictureWidth + across - 1) / across;
  CellBlock block = FitPictureInTerminal(std::min(terminalRows, neededRows), std::min(terminalColumns, neededColumns),
                                         cellAspect);
  block.top = std::max(0, (terminalRows - block.rows) / 2);
  block.left = std::max(0, (terminalColumns - block.columns) / 2);
  return block;
}

ScaledPicture FitWholeScale(int pictureWidth, int pictureHeight, int spaceWidth, int spaceHeight, int largestSide,
                            int cellWidth, int cellHeight, int terminalRows, int terminalColumns) {
  ScaledPicture fit;
  if (pictureWidth <= 0 || pictureHeight <= 0 || cellWidth <= 0 || cellHeight <= 0) return fit;
  spaceWidth = std::min(spaceWidth, largestSide);
  spaceHeight = std::min(spaceHeight, largestSide);
  // The height a 4:3 picture of this width has.
  const double fourThreeHeight = pictureWidth * 3.0 / 4.0;
  for (int scaleX = spaceWidth / pictureWidth; scaleX >= 1; --scaleX) {
    // Squeezed down to fit, the picture would lose its shape: a smaller scale keeps it.
    const int scaleY = std::max(1, static_cast<int>(std::lround(scaleX * fourThreeHeight / pictureHeight)));
    if (scaleY * pictureHeight > spaceHeight) continue;
    fit.scaleX = scaleX;
    fit.scaleY = scaleY;
    fit.width = scaleX * pictureWidth;
    fit.height = scaleY * pictureHeight;
    fit.block.rows = (fit.height + cellHeight - 1) / cellHeight;
    fit.block.columns = (fit.width + cellWidth - 1) / cellWidth;
    fit.block.top = std::max(0, (terminalRows - fit.block.rows) / 2);
    fit.block.left = std::max(0, (terminalColumns - fit.block.columns) / 2);
    return fit;
  }
  return fit;
}

}  // namespace velmo
