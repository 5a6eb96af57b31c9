// The floor of the terminal's symbol bytes (half blocks, sextants): the fewest bytes that bring
// the block's cells from what they showed to what they show now, with the control sequences the
// painters may use. Each changed cell may be written either way round (its symbol with ink and
// ground as they are, or the inverse symbol with the two colours swapped; a cell of one colour
// as a blank in its background, since a cell shows only its own colours), the colours set by the
// fewest SGR parameters from whatever the terminal has (found over all ways, not greedily; from
// the colours its own cheapest writing of the frame before left), and each gap
// between two changed cells of a row crossed by the shortest move or by writing its cells again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/palette.h"
#include "hosts/terminal/painters/colours.h"
#include "hosts/terminal/painters/graphics_layout.h"
#include "hosts/terminal/painters/symbol_painter.h"

namespace velmo::bench {

class SymbolBytesFloor {
 public:
  SymbolBytesFloor(SymbolShape shape, TerminalColourDepth depth, CellBlock block, int terminalColumns);

  // The bytes from the cells last given (or a terminal that shows none of them) to `cells`: each
  // cell's pixels, 4 bits each (pixel i at bits 4i..4i+3), row after row of the block.
  std::size_t Next(const std::vector<std::uint32_t>& cells, const std::array<Rgb, 16>& palette);

 private:
  // One way to write a cell: its colours (-1: either) and the bytes of its character.
  struct Way {
    int foreground = -1;
    int background = -1;
    std::size_t glyph = 0;
  };
  static constexpr int kStates = 17 * 17;  // the terminal's colours, each -1 (unknown) or 0..15
  using Costs = std::array<std::size_t, kStates>;

  [[nodiscard]] std::vector<Way> WaysOf(std::uint32_t shown) const;
  void Write(std::uint32_t shown, Costs& costs) const;

  SymbolShape shape_;
  TerminalColourDepth depth_;
  CellBlock block_;
  int terminalColumns_;
  std::array<std::size_t, 16> foregroundLength_{};
  std::array<std::size_t, 16> backgroundLength_{};
  std::vector<std::uint32_t> shown_;
  std::vector<bool> known_;
  int state_ = 0;  // the colours the terminal has after the cheapest writing (unknown at first)
  int row_ = -1;   // the terminal's cursor, -1 unknown
  int column_ = -1;
};

}  // namespace velmo::bench
