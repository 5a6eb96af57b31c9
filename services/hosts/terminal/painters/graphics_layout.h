// Where a graphics mode's picture goes in a terminal: as symbols, the largest 4:3 block of cells,
// centred, but no finer than the picture's own pixels; as a picture of pixels (sixel, kitty), at
// a whole-number scale of its pixels over the cells it covers, centred.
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

// The same for a `pictureWidth` x `pictureHeight` picture drawn `across` x `down` pixels a cell:
// on a terminal larger than that needs, the block of one pixel a symbol's pixel, centred, so the
// work and memory of a frame never exceed what the picture itself holds.
CellBlock FitSymbolsInTerminal(int terminalRows, int terminalColumns, double cellAspect, int pictureWidth,
                               int pictureHeight, int across, int down);

// A picture of pixels at whole-number scales: `scaleX` x `scaleY` screen pixels a picture pixel,
// the two as near 4:3 as whole numbers allow. scaleX 0: it does not fit even once.
struct ScaledPicture {
  int scaleX = 0;
  int scaleY = 0;
  int width = 0;  // screen pixels
  int height = 0;
  CellBlock block;  // the cells it covers, centred in the terminal
  friend bool operator==(const ScaledPicture&, const ScaledPicture&) = default;
};

// The largest such picture within `spaceWidth` x `spaceHeight` screen pixels (the terminal's
// own, less what must stay free, and no more than the largest picture it shows), never over
// `largestSide` pixels a side, placed in cells of `cellWidth` x `cellHeight` pixels.
ScaledPicture FitWholeScale(int pictureWidth, int pictureHeight, int spaceWidth, int spaceHeight, int largestSide,
                            int cellWidth, int cellHeight, int terminalRows, int terminalColumns);

}  // namespace velmo
