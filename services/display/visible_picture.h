// What the monitor shows at a moment: the visible page as colour indices with blinking
// characters and the text cursor drawn in their phase, its text cells and palette. Every host
// and the recorder draw from this one picture; each keeps a PictureViewer to learn what changed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "display/modes.h"
#include "display/page.h"
#include "display/page_image.h"
#include "display/palette.h"

namespace velmo {

class Display;

// The adapter's blink phases, counted in refresh frames of the mode: the cursor is on for 8
// frames and off for 8, blinking characters on for 16 and off for 16. The VGA derives both from
// the vertical retrace, the cursor at 1/16 and blinking characters at 1/32 of the vertical
// frequency (IBM VGA Technical Reference, CRT controller and attribute controller chapters;
// FreeVGA, "Manipulating the Text-mode Cursor", blink rate).
struct BlinkPhase {
  bool charactersOn = true;
  bool cursorOn = true;
  friend bool operator==(const BlinkPhase&, const BlinkPhase&) = default;
};
BlinkPhase BlinkPhaseAtFrame(std::int64_t frame);

// The vertical refresh of a mode in frames a second: 70 for the 400- and 350-line modes, 60 for
// the 480-line mode.
int RefreshRateHz(const ModeInfo& mode);

// A run of rows [first, end).
struct RowSpan {
  int first = 0;
  int end = 0;
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

// The text cursor where it is drawn: row and column from 0, row -1 when hidden, off the screen
// or in its off phase.
struct DrawnCursor {
  int row = -1;
  int column = 0;
  friend bool operator==(const DrawnCursor&, const DrawnCursor&) = default;
};

class VisiblePicture {
 public:
  VisiblePicture();  // the start-up text screen, blank

  // Brings the picture up to the visible page of `display` in `phase`, redrawing only the rows
  // whose page rows changed (or whose blinking characters or cursor did). Without `textPixels`
  // the text mode's pixels are left as they are (nobody looking reads them: the cells, cursor
  // and version still follow), and drawn whole at the next update that wants them.
  void Update(const Display& display, BlinkPhase phase, bool textPixels = true);

  [[nodiscard]] const ModeInfo& Mode() const { return *mode_; }
  // At the mode's own resolution; the text mode as the monitor showed it, 720x400 in 9x16 cells
  // (a snapshot draws the page's 8-dot cells instead).
  [[nodiscard]] const IndexedImage& Image() const { return image_; }
  [[nodiscard]] const std::array<Rgb, 16>& Palette() const { return palette_; }
  // The visible page's cells, row after row. In graphics modes: the characters printed there
  // with their colour as attribute ({' ', 0} where none was).
  [[nodiscard]] const std::vector<TextCell>& Cells() const { return cells_; }
  // Where the text cursor is (row and column from 0, row -1 when hidden or off the screen),
  // whatever its phase; the text mode only.
  [[nodiscard]] DrawnCursor CursorPlace() const { return cursorPlace_; }
  [[nodiscard]] BlinkPhase Phase() const { return phase_; }

  // Bumped by every change; the version that last changed each pixel row and each cell row, and
  // the layout (mode, page, palette) as a whole.
  [[nodiscard]] std::uint64_t Version() const { return version_; }
  [[nodiscard]] std::uint64_t LayoutVersion() const { return layoutVersion_; }
  [[nodiscard]] const std::vector<std::uint64_t>& PixelRowVersions() const { return pixelRowVersions_; }
  [[nodiscard]] const std::vector<std::uint64_t>& CellRowVersions() const { return cellRowVersions_; }

 private:
  bool StartOver(const Display& display);
  void UpdateText(const Display& display, DrawnCursor place, BlinkPhase phase, bool all);
  void UpdateGraphics(const Display& display, bool all);
  void UpdateCells(const Display& display, bool all);
  void DrawCursor(DrawnCursor cursor);
  void MarkPixelRows(int first, int end);
  void MarkCellRow(int row);

  const ModeInfo* mode_;
  IndexedImage image_;
  std::array<Rgb, 16> palette_{};
  std::vector<TextCell> cells_;
  std::vector<bool> rowBlinks_;  // text rows holding a blinking character
  bool textPixelsBehind_ = false;  // an update in the text mode left its pixels as they were
  DrawnCursor cursorPlace_;
  BlinkPhase phase_;
  int page_ = -1;
  std::uint64_t pageVersion_ = 0;  // the visible page's version at the last update
  std::uint64_t version_ = 1;
  std::uint64_t layoutVersion_ = 1;
  std::vector<std::uint64_t> pixelRowVersions_;
  std::vector<std::uint64_t> cellRowVersions_;
};

// What changed in a picture since a viewer last looked.
struct PictureChanges {
  bool everything = false;  // a first look, or a new mode, page or palette
  std::vector<RowSpan> pixelRows;
  std::vector<RowSpan> cellRows;
  bool cursorMoved = false;  // the cursor's place (not its phase)
  [[nodiscard]] bool Any() const { return everything || !pixelRows.empty() || !cellRows.empty() || cursorMoved; }
};

// One viewer's memory of the picture: each host and the recorder keep their own.
class PictureViewer {
 public:
  // What changed since the last look (everything at the first), adjacent rows merged; then
  // remembers the picture as seen.
  PictureChanges Look(const VisiblePicture& picture);
  // Whether anything changed since the last look, without looking.
  [[nodiscard]] bool Changed(const VisiblePicture& picture) const;
  // Forgets what was seen, so the next look reports everything.
  void Forget() { layoutSeen_ = 0; }

 private:
  std::uint64_t layoutSeen_ = 0;
  std::uint64_t versionSeen_ = 0;
  DrawnCursor cursorSeen_;
};

}  // namespace velmo
