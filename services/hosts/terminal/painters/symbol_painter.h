// The graphics modes in a terminal as block symbols: each cell shows a small grid of pixels of
// the shrunk picture in two colours, the symbol's ink in the foreground and the rest in the
// background. Half blocks (1x2 a cell: "▀", "▄") reach every terminal; sextants (2x3 a cell,
// Unicode 13's Symbols for Legacy Computing) are three times as fine where the terminal draws
// them. Only cells that changed since the last paint are written, with as few colour changes as
// the terminal's colours allow, and both colours of a cell are always the cell's own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "display/palette.h"
#include "hosts/terminal/painters/colours.h"
#include "hosts/terminal/painters/cursor_moves.h"
#include "hosts/terminal/painters/graphics_layout.h"
#include "hosts/terminal/painters/graphics_sampler.h"
#include "hosts/terminal/painters/symbol_plan.h"

namespace velmo {

// The pixels a symbol shows: `across` x `down` a cell.
struct SymbolShape {
  int across = 1;
  int down = 2;
  friend bool operator==(const SymbolShape&, const SymbolShape&) = default;
};
inline constexpr SymbolShape kHalfBlockShape{1, 2};
inline constexpr SymbolShape kSextantShape{2, 3};

// What to paint from: colour indices row after row, which rows changed since the last paint
// (nullptr: all), and which cells of the block something else shows (text; nullptr: none).
struct SymbolSource {
  const std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  const std::array<Rgb, 16>* palette = nullptr;
  const std::vector<bool>* changedRows = nullptr;
  const std::vector<bool>* coveredCells = nullptr;
};

// The character of `shape` whose ink covers the pixels set in `pattern` (bit i: the pixel
// i = row * across + column of the cell).
const char* SymbolOf(SymbolShape shape, unsigned pattern);

class TerminalSymbolPainter {
 public:
  TerminalSymbolPainter(SymbolShape shape, TerminalColourDepth depth);

  // Appends to `out` what brings the terminal's cells in `block` to `source`. The terminal's
  // colour state is assumed to be as this painter left it (Invalidate otherwise).
  void Paint(const SymbolSource& source, const CellBlock& block, std::string& out);
  // Forgets what the terminal shows and its colours, so the next paint writes every cell.
  void Invalidate();
  // Forgets the terminal's colours and cursor, after something else wrote. Between paints the
  // cursor is taken to stay where the last paint left it.
  void ForgetColours() {
    foreground_ = background_ = -1;
    cursorRow_ = cursorColumn_ = -1;
  }

  [[nodiscard]] SymbolShape Shape() const { return shape_; }
  // The pixels each cell shows after the last paint, 4 bits each (pixel i at bits 4i..4i+3), row
  // after row of cells; a covered cell keeps what it showed before.
  [[nodiscard]] const std::vector<std::uint32_t>& Cells() const { return drawn_; }

 private:
  struct CellColours {
    int foreground = 0;
    int background = 0;
    unsigned pattern = 0;  // the pixels in the foreground
  };
  void SetPalette(const std::array<Rgb, 16>& palette);
  void Geometry(const SymbolSource& source, const CellBlock& block);
  [[nodiscard]] CellColours Reduce(const std::uint8_t* pixels, int row, int column) const;
  [[nodiscard]] int Ground(int row, int column) const;
  [[nodiscard]] std::uint32_t Shown(const CellColours& cell) const;
  [[nodiscard]] CellColours ColoursOf(std::uint32_t shown) const;
  [[nodiscard]] SymbolWays WaysOf(const CellColours& cell) const;
  void AddGap(const CellBlock& block, CursorSpot cursor, CursorSpot place, std::size_t index, PlannedCell& planned);
  void Write(std::string& out);
  void WriteWay(const SymbolWay& way, std::string& out);
  void SetColours(int foreground, int background, std::string& out);

  SymbolShape shape_;
  TerminalColourDepth depth_;
  unsigned fullPattern_;
  ThinLineSampler sampler_;
  std::vector<bool> allRows_;
  std::vector<std::uint32_t> drawn_;
  std::vector<bool> known_;  // per cell: drawn_ holds what the terminal shows
  CellBlock drawnBlock_;
  int sourceWidth_ = 0;
  int sourceHeight_ = 0;
  std::array<Rgb, 16> palette_{};
  std::array<std::string, 16> foregroundParameters_;
  std::array<std::string, 16> backgroundParameters_;
  bool paletteSet_ = false;
  int foreground_ = -1;  // the terminal's current colours as palette indices; -1 unknown
  int background_ = -1;
  int cursorRow_ = -1;  // where the terminal's cursor stands; -1 unknown
  int cursorColumn_ = -1;
  SymbolPlan plan_;
  std::vector<PlannedCell> planned_;  // the frame's changed cells, in the order written
  std::vector<CursorSpot> places_;    // and their places in the terminal
  std::vector<SymbolWays> gapWays_;
};

}  // namespace velmo
