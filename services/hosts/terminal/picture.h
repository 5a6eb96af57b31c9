// How the terminal host draws a graphics mode: half blocks by default, or the full-resolution
// picture on terminals that show sixel or kitty images, chosen from VELMO_TERMINAL_GRAPHICS and
// what the terminal answered when asked.
#pragma once

#include <chrono>
#include <string>

#include "hosts/terminal/block_painter.h"
#include "hosts/terminal/graphics_probe.h"
#include "hosts/terminal/kitty_painter.h"
#include "hosts/terminal/sixel_painter.h"
#include "settings.h"

namespace velmo {

class VisiblePicture;

enum class PictureWay { kBlocks, kSixel, kKitty };

class TerminalPicture {
 public:
  explicit TerminalPicture(TerminalColourDepth depth) : blocks_(depth) {}

  // auto takes kitty, else sixel (when the cell's pixel size is known), else blocks; sixel and
  // kitty are taken as asked. `cellWidth` x `cellHeight` (0 when unknown) are the cell's pixels.
  void Choose(TerminalGraphics setting, const TerminalAbilities& abilities, int cellWidth, int cellHeight);
  [[nodiscard]] PictureWay Way() const { return way_; }
  // The shortest time between two graphics frames: full-resolution pictures are large, and a
  // terminal that falls behind shows none of them.
  [[nodiscard]] std::chrono::microseconds FrameInterval() const;
  // The cell's height over its width, as far as known (2 otherwise).
  [[nodiscard]] double CellAspect(double fallback) const;

  // Appends what brings a terminal of `rows` x `columns` cells to the visible page, 4:3 and centred.
  void Paint(const VisiblePicture& picture, int rows, int columns, std::string& out);
  // Forgets what the terminal shows.
  void Invalidate();
  // Appends what removes a picture that would outlive a clear of the screen (kitty's).
  void AppendRemoval(std::string& out) const;

 private:
  PictureWay way_ = PictureWay::kBlocks;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
  TerminalBlockPainter blocks_;
  TerminalSixelPainter sixel_;
  TerminalKittyPainter kitty_;
};

}  // namespace velmo
