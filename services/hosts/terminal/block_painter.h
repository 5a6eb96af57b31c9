// The graphics modes in a terminal as half blocks: each cell shows two pixels of the shrunk
// picture, the upper one as the foreground of "▀" and the lower one as its background, in the
// palette's exact colours (24-bit) or their nearest of the 256-colour set. Only cells that
// changed since the last paint are written, with as few colour changes as the state allows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/terminal/colours.h"
#include "hosts/terminal/graphics_layout.h"
#include "hosts/terminal/graphics_sampler.h"
#include "display/palette.h"

namespace velmo {

class VisiblePicture;

class TerminalBlockPainter {
 public:
  // 16 colours are too few for a picture: below 24-bit the 256-colour set is used.
  explicit TerminalBlockPainter(TerminalColourDepth depth);

  // Appends to `out` what brings the terminal's cells in `block` to the visible page. The
  // terminal's colour state is assumed to be as this painter left it (Invalidate otherwise).
  void Paint(const VisiblePicture& picture, const CellBlock& block, std::string& out);
  // Forgets what the terminal shows and its colours, so the next paint writes every cell.
  void Invalidate();

  // The two pixels of each cell of the last paint, upper << 4 | lower, row after row.
  [[nodiscard]] const std::vector<std::uint8_t>& Cells() const { return drawn_; }

 private:
  void SetPalette(const std::array<Rgb, 16>& palette);
  // Marks the source rows changed since the last paint; all of them for another page or size.
  void FindChangedRows(const VisiblePicture& picture, bool all);
  void MoveTo(int row, int column, std::string& out);
  void WriteCell(int upper, int lower, std::string& out);
  void SetColours(int foreground, int background, std::string& out);

  TerminalColourDepth depth_;
  ThinLineSampler sampler_;
  std::uint64_t sampledVersion_ = 0;  // the visible page's version at the last paint
  std::vector<bool> changedRows_;
  int sampledMode_ = -1;
  std::uint64_t sampledLayout_ = 0;
  std::vector<std::uint8_t> drawn_;
  std::vector<bool> known_;            // per cell: drawn_ holds what the terminal shows
  CellBlock drawnBlock_;
  std::array<Rgb, 16> palette_{};
  std::array<std::string, 16> foregroundParameters_;
  std::array<std::string, 16> backgroundParameters_;
  bool paletteSet_ = false;
  int foreground_ = -1;  // the terminal's current colours as palette indices; -1 unknown
  int background_ = -1;
  int cursorRow_ = -1;  // where the terminal's cursor stands; -1 unknown
  int cursorColumn_ = -1;
};

}  // namespace velmo
