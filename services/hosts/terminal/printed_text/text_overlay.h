// The characters printed in a graphics mode, written as the terminal's own characters over the
// picture, in their colour on the black they were printed on. Only what changed since the last
// paint is written.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "display/palette.h"
#include "hosts/terminal/painters/colours.h"
#include "hosts/terminal/painters/cursor_moves.h"
#include "hosts/terminal/painters/graphics_layout.h"
#include "hosts/terminal/printed_text/text_layout.h"

namespace velmo {

class TerminalTextOverlay {
 public:
  explicit TerminalTextOverlay(TerminalColourDepth depth) : depth_(depth) {}

  // Writes the characters of `placed` that the terminal does not show yet; a cell written before
  // that holds none now is blanked where it lies outside `block` (inside it, the picture's
  // painter draws it again). Returns whether anything was written (the colours and the cursor
  // changed). `terminalColumns`: the terminal's width, after whose last column the cursor waits.
  bool Paint(const std::vector<PlacedCharacter>& placed, const std::array<Rgb, 16>& palette, const CellBlock& block,
             int terminalColumns, std::string& out);
  // Forgets what the terminal shows.
  void Invalidate() { drawn_.clear(); }

  // Marks the cells of `block` (row after row) that `placed` covers.
  static void MarkCovered(const std::vector<PlacedCharacter>& placed, const CellBlock& block, std::vector<bool>& covered);

 private:
  [[nodiscard]] bool RewritesGap(const std::map<std::pair<int, int>, PlacedCharacter>& now, CursorSpot cursor, CursorSpot to,
                                 int colour, int moveLength) const;

  TerminalColourDepth depth_;
  std::map<std::pair<int, int>, PlacedCharacter> drawn_;
};

}  // namespace velmo
