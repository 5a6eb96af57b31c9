// Where a graphics mode's picture goes in a terminal: as symbols, the largest 4:3 block of cells,
// centred, but no finer than the picture's own pixels; as a picture of pixels (sixel, kitty), at
// a whole-number scale of its pixels across and its rows repeated by whole factors down, within 3%
// of 4:3, over the cells it covers, centred.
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

// A picture of pixels at 4:3: `scaleX` screen pixels across a picture pixel, and each row
// repeated `scaleY` times down where that keeps within 3% of 4:3; else (scaleY 0) `height` rows,
// each picture row repeated the whole number of times PictureRowOf gives it (640x350 at 640x480:
// 130 rows twice, the others once). scaleX 0: no 4:3 picture fits.
struct ScaledPicture {
  int scaleX = 0;
  int scaleY = 0;
  int width = 0;  // screen pixels
  int height = 0;
  CellBlock block;  // the cells it covers, centred in the terminal
  int cellWidth = 0;  // the pixels of a cell (0: not known, the picture is only sent whole)
  int cellHeight = 0;
  friend bool operator==(const ScaledPicture&, const ScaledPicture&) = default;
};

// How far a width over a height may be from 4:3, as the monitor shows every mode.
inline constexpr double kAspectTolerance = 0.03;

// The picture row that screen row `shownRow` of a `shownHeight`-row picture repeats: every picture
// row a whole number of times, spread evenly, none dropped while shownHeight >= pictureHeight.
inline int PictureRowOf(int shownRow, int pictureHeight, int shownHeight) {
  return static_cast<int>(static_cast<long long>(shownRow) * pictureHeight / shownHeight);
}

// The smallest 4:3 picture of a `pictureWidth` x `pictureHeight` one: its own width, and the
// height FitWholeScale gives it at scale 1.
ScaledPicture SmallestFourThree(int pictureWidth, int pictureHeight);

// The largest such picture within `spaceWidth` x `spaceHeight` screen pixels (the terminal's
// own, less what must stay free, and no more than the largest picture it shows), never over
// `largestSide` pixels a side, placed in cells of `cellWidth` x `cellHeight` pixels.
ScaledPicture FitWholeScale(int pictureWidth, int pictureHeight, int spaceWidth, int spaceHeight, int largestSide,
                            int cellWidth, int cellHeight, int terminalRows, int terminalColumns);

}  // namespace velmo
