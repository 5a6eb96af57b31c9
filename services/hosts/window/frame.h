// The picture a window shows, at the mode's own resolution: the visible page as colour indices
// with blinking characters and the text cursor drawn in, and which pixel rows changed.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "display/page_image.h"
#include "display/palette.h"

namespace velmo {

class Display;

// The adapter's blinking, timed from its 70 Hz text-mode refresh: the cursor toggles every 8
// frames, blinking characters every 16.
struct BlinkPhase {
  bool charactersOn = true;
  bool cursorOn = true;
  friend bool operator==(const BlinkPhase&, const BlinkPhase&) = default;
};
BlinkPhase BlinkPhaseAt(std::chrono::steady_clock::duration sinceStart);

// A run of pixel rows [first, end).
struct RowSpan {
  int first = 0;
  int end = 0;
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

class WindowFrame {
 public:
  // Brings the picture up to the visible page of `display` in `phase`, re-rendering only the
  // rows whose page rows changed (or whose blinking or cursor did). True when any row changed.
  bool Update(const Display& display, BlinkPhase phase);
  // Forgets what was rendered, so the next update redraws every row.
  void Invalidate();

  [[nodiscard]] const IndexedImage& Image() const { return image_; }
  [[nodiscard]] const std::array<Rgb, 16>& Palette() const { return palette_; }
  // The rows changed since the last call, in order, adjacent runs merged; then forgets them.
  std::vector<RowSpan> TakeChangedRows();

 private:
  struct CursorMark {
    int row = -1;  // text row from 0; -1 when not drawn
    int column = 0;
    friend bool operator==(const CursorMark&, const CursorMark&) = default;
  };
  bool StartOver(const Display& display);
  bool UpdateText(const Display& display, BlinkPhase phase, bool all);
  bool UpdateGraphics(const Display& display, bool all);
  [[nodiscard]] CursorMark CursorToDraw(const Display& display, BlinkPhase phase) const;
  void DrawCursor(const Display& display, CursorMark cursor);
  void MarkRows(int first, int end);

  IndexedImage image_;
  std::array<Rgb, 16> palette_{};
  std::vector<bool> rowBlinks_;   // text rows holding a blinking character
  std::vector<bool> changedRows_;  // pixel rows
  int drawnMode_ = -1;
  int drawnPage_ = -1;
  std::uint64_t drawnVersion_ = 0;  // the visible page's version at the last update
  BlinkPhase drawnPhase_;
  CursorMark drawnCursor_;
};

}  // namespace velmo
