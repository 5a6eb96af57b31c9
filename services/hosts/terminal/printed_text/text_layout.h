// Where the characters printed in a graphics mode go among the terminal's cells: each text row
// on the terminal row at its place in the picture, rows kept apart and in order; each run of
// characters whole, one character a cell, from its place in the picture, moved only as far as
// it must to stay clear of the run before it and inside the terminal. So text is readable at
// any size that shows the picture, even where the picture has fewer cells than the mode has text
// columns.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/terminal/painters/graphics_layout.h"
#include "hosts/terminal/printed_text/printed_text.h"

namespace velmo {

struct PlacedCharacter {
  int row = 0;  // terminal cell, from 0
  int column = 0;
  std::uint8_t character = ' ';
  std::uint8_t colour = 0;
  friend bool operator==(const PlacedCharacter&, const PlacedCharacter&) = default;
};

// `characters` row after row (as PrintedText gives them) of a mode with `textRows` x
// `textColumns` cells, shown in `block` of a terminal `terminalColumns` wide.
std::vector<PlacedCharacter> PlaceText(const std::vector<PrintedCharacter>& characters, int textRows, int textColumns,
                                       const CellBlock& block, int terminalColumns);

}  // namespace velmo
