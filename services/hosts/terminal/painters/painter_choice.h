// How the terminal host draws a graphics mode: half blocks or sextants, with the characters a
// program printed shown as the terminal's own text over them; or, on terminals that show sixel
// or kitty images, the picture at a whole-number scale of its pixels where it fits. Chosen from
// VELMO_TERMINAL_GRAPHICS and what the terminal is and answered when asked.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "display/visible_picture.h"
#include "hosts/terminal/description/graphics_probe.h"
#include "hosts/terminal/painters/kitty_painter.h"
#include "hosts/terminal/printed_text/printed_text.h"
#include "hosts/terminal/painters/sixel_painter.h"
#include "hosts/terminal/painters/symbol_painter.h"
#include "hosts/terminal/description/type.h"
#include "hosts/terminal/printed_text/text_overlay.h"
#include "settings.h"

namespace velmo {

enum class PictureWay { kBlocks, kSextants, kSixel, kKitty };

// Why `setting`, asked for by name, cannot be had on this terminal, or "" when it can (or when
// the terminal did not say). `abilities` are its answers, if it was asked.
std::string GraphicsRefusal(TerminalGraphics setting, const TerminalType& type, const TerminalAbilities& abilities);

class GraphicsPainterChoice {
 public:
  explicit GraphicsPainterChoice(TerminalColourDepth depth);

  // auto takes kitty, else sixel (when the cell's pixel size is known), else sextants where the
  // terminal is known to draw them, else half blocks; the others are taken as asked.
  // `cellWidth` x `cellHeight` (0 when unknown) are the cell's pixels. Where a sixel or kitty
  // picture does not fit, auto draws symbols instead, and a way asked for by name says why.
  void Choose(TerminalGraphics setting, const TerminalAbilities& abilities, bool drawsSextants, int cellWidth,
              int cellHeight);
  // Why a sixel or kitty picture asked for by name cannot show the adapter's largest mode on a
  // terminal of `rows` x `columns` cells, or "" when it can (or symbols are drawn).
  [[nodiscard]] std::string NoRoomRefusal(int rows, int columns) const;
  [[nodiscard]] PictureWay Way() const { return way_; }
  // The shortest time between two graphics frames: full-resolution pictures are large, and a
  // terminal that falls behind shows none of them.
  [[nodiscard]] std::chrono::microseconds FrameInterval() const;
  // The cell's height over its width, as far as known (2 otherwise).
  [[nodiscard]] double CellAspect(double fallback) const;

  // Appends what brings a terminal of `rows` x `columns` cells to the picture, 4:3 and centred.
  void Paint(const VisiblePicture& picture, int rows, int columns, std::string& out);
  // Forgets what the terminal shows.
  void Invalidate();
  // Appends what removes a picture that would outlive a clear of the screen (kitty's).
  void AppendRemoval(std::string& out) const;

 private:
  void PaintSymbols(const VisiblePicture& picture, TerminalSymbolPainter& painter, int rows, int columns,
                    std::string& out);
  void PaintPixels(const VisiblePicture& picture, int rows, int columns, std::string& out);
  // The sixel or kitty picture of `width` x `height` pixels on a terminal of `rows` x `columns`.
  [[nodiscard]] ScaledPicture PixelFit(int width, int height, int rows, int columns) const;
  [[nodiscard]] std::string NoRoomReason(int width, int height, int rows, int columns) const;

  PictureWay way_ = PictureWay::kBlocks;
  bool fallBack_ = false;  // auto: symbols where the picture does not fit
  bool drawsSextants_ = false;
  int graphicWidth_ = 0;  // the largest sixel picture the terminal shows
  int graphicHeight_ = 0;
  std::string note_;      // the line shown in place of a picture that does not fit
  int cellWidth_ = 0;
  int cellHeight_ = 0;
  TerminalSymbolPainter blocks_;
  TerminalSymbolPainter sextants_;
  PictureViewer viewer_;
  PrintedText printed_;
  TerminalTextOverlay overlay_;
  std::vector<bool> changedRows_;
  std::vector<bool> covered_;
  TerminalSixelPainter sixel_;
  TerminalKittyPainter kitty_;
};

}  // namespace velmo
