// The floor of the bytes of the characters printed in a graphics mode and written as text over
// the picture: the fewest that bring the terminal's text cells from the characters last given to
// these, in reading order, each changed character reached by the shortest move or by writing the
// unchanged characters between it and the last again, its colour set only where it changes (the
// terminal's colours and cursor unknown at the start: the picture's painter wrote before).
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "display/palette.h"
#include "hosts/terminal/painters/colours.h"
#include "hosts/terminal/painters/graphics_layout.h"
#include "hosts/terminal/printed_text/text_layout.h"

namespace velmo::bench {

class PrintedTextFloor {
 public:
  PrintedTextFloor(TerminalColourDepth depth, int terminalColumns) : depth_(depth), terminalColumns_(terminalColumns) {}

  // The bytes from the characters last given to `placed`; a character gone from outside `block`
  // is a blank in the terminal's own colours ("ESC [ 0 m" and a space), inside it the picture.
  std::size_t Next(const std::vector<PlacedCharacter>& placed, const std::array<Rgb, 16>& palette, const CellBlock& block);

 private:
  using Cells = std::map<std::pair<int, int>, PlacedCharacter>;
  // Writing `character` from the colour `colour` (-1: unknown), which it then leaves.
  [[nodiscard]] std::size_t Write(const PlacedCharacter& character, const std::array<Rgb, 16>& palette, int& colour) const;

  TerminalColourDepth depth_;
  int terminalColumns_;
  Cells shown_;
};

}  // namespace velmo::bench
