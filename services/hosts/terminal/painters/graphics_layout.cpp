// 4:3 in cells: columns x cellWidth : rows x cellHeight = 4 : 3. Pictures of pixels: the largest
// scale across whose 4:3 height fits too, the rows repeated evenly where that is near enough.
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

namespace {

bool NearFourThree(int width, int height) {
  return std::abs(static_cast<double>(width) / height / (4.0 / 3.0) - 1.0) <= kAspectTolerance;
}

// The height of a 4:3 picture `width` pixels wide made of `pictureHeight` rows: each row repeated
// evenly where that is within the tolerance, else the exact 4:3 height (never fewer rows than the
// picture has). 0 when neither is near 4:3. Sets the even factor, or 0.
int FourThreeHeight(int width, int pictureHeight, int& evenFactor) {
  const int exactHeight = static_cast<int>(std::lround(width * 3.0 / 4.0));
  evenFactor = std::max(1, static_cast<int>(std::lround(static_cast<double>(exactHeight) / pictureHeight)));
  if (NearFourThree(width, evenFactor * pictureHeight)) return evenFactor * pictureHeight;
  evenFactor = 0;
  return exactHeight >= pictureHeight && NearFourThree(width, exactHeight) ? exactHeight : 0;
}

}  // namespace

ScaledPicture SmallestFourThree(int pictureWidth, int pictureHeight) {
  ScaledPicture fit;
  if (pictureWidth <= 0 || pictureHeight <= 0) return fit;
  fit.width = pictureWidth;
  fit.height = FourThreeHeight(pictureWidth, pictureHeight, fit.scaleY);
  fit.scaleX = fit.height > 0 ? 1 : 0;
  return fit;
}

ScaledPicture FitWholeScale(int pictureWidth, int pictureHeight, int spaceWidth, int spaceHeight, int largestSide,
                            int cellWidth, int cellHeight, int terminalRows, int terminalColumns) {
  ScaledPicture fit;
  if (pictureWidth <= 0 || pictureHeight <= 0 || cellWidth <= 0 || cellHeight <= 0) return fit;
  spaceWidth = std::min(spaceWidth, largestSide);
  spaceHeight = std::min(spaceHeight, largestSide);
  for (int scaleX = spaceWidth / pictureWidth; scaleX >= 1; --scaleX) {
    int scaleY = 0;
    const int height = FourThreeHeight(scaleX * pictureWidth, pictureHeight, scaleY);
    // Squeezed down to fit, the picture would lose its shape: a smaller scale keeps it.
    if (height == 0 || height > spaceHeight) continue;
    fit.scaleX = scaleX;
    fit.scaleY = scaleY;
    fit.width = scaleX * pictureWidth;
    fit.height = height;
    fit.block.rows = (fit.height + cellHeight - 1) / cellHeight;
    fit.block.columns = (fit.width + cellWidth - 1) / cellWidth;
    fit.block.top = std::max(0, (terminalRows - fit.block.rows) / 2);
    fit.block.left = std::max(0, (terminalColumns - fit.block.columns) / 2);
    fit.cellWidth = cellWidth;
    fit.cellHeight = cellHeight;
    return fit;
  }
  return fit;
}

}  // namespace velmo
