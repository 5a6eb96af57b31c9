// Turns the visible text page into the bytes that update a terminal: only cells that changed
// since the last paint are written, in the palette's colours.
#pragma once

#include <string>
#include <vector>

#include "display/page.h"
#include "hosts/terminal/painters/colours.h"
#include "hosts/terminal/painters/cursor_moves.h"

namespace velmo {

class VisiblePicture;

class TerminalTextPainter {
 public:
  explicit TerminalTextPainter(TerminalColourDepth depth) : depth_(depth) {}

  // Appends to `out` what brings the terminal to the visible page, its top left cell at the
  // 0-based terminal cell (top, left); the cursor is placed and shown as the display has it.
  void Paint(const VisiblePicture& picture, int top, int left, std::string& out);
  // Forgets what the terminal shows, so the next paint writes every cell. Between paints the
  // terminal's cursor is taken to stay where the last paint left it: whatever else moves it or
  // changes the colours calls this first.
  void Invalidate();

 private:
  void WriteAttribute(const VisiblePicture& picture, std::uint8_t attribute, std::string& out);
  void WriteCell(const VisiblePicture& picture, const TextCell& cell, std::string& out);
  [[nodiscard]] std::string ColourOf(const VisiblePicture& picture, int colour, bool background) const;
  [[nodiscard]] bool RewritesGap(const std::vector<TextCell>& cells, int from, int to, int moveLength) const;

  TerminalColourDepth depth_;
  std::vector<TextCell> drawn_;
  int drawnAttribute_ = -1;
  int cursorShown_ = -1;
  CursorSpot spot_;  // where the terminal's cursor stands after the last write
};

}  // namespace velmo
