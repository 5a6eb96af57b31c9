// The choice of picture and the painting through the chosen painter.
#include "hosts/terminal/picture.h"

#include <algorithm>

namespace velmo {
namespace {

// When the terminal tells nothing, a forced sixel picture assumes the common 8x16-pixel cell.
constexpr int kAssumedCellWidth = 8;
constexpr int kAssumedCellHeight = 16;
constexpr std::chrono::microseconds kBlockFrameInterval{1'000'000 / 30};
constexpr std::chrono::microseconds kPictureFrameInterval{1'000'000 / 10};

}  // namespace

void TerminalPicture::Choose(TerminalGraphics setting, const TerminalAbilities& abilities, int cellWidth, int cellHeight) {
  cellWidth_ = cellWidth;
  cellHeight_ = cellHeight;
  const bool sizeKnown = cellWidth > 0 && cellHeight > 0;
  switch (setting) {
    case TerminalGraphics::kBlocks:
      way_ = PictureWay::kBlocks;
      break;
    case TerminalGraphics::kSixel:
      way_ = PictureWay::kSixel;
      break;
    case TerminalGraphics::kKitty:
      way_ = PictureWay::kKitty;
      break;
    case TerminalGraphics::kAuto:
      way_ = abilities.kitty ? PictureWay::kKitty
             : (abilities.sixel && sizeKnown) ? PictureWay::kSixel
                                              : PictureWay::kBlocks;
      break;
  }
  if (way_ == PictureWay::kSixel && !sizeKnown) {
    cellWidth_ = kAssumedCellWidth;
    cellHeight_ = kAssumedCellHeight;
  }
}

std::chrono::microseconds TerminalPicture::FrameInterval() const {
  return way_ == PictureWay::kBlocks ? kBlockFrameInterval : kPictureFrameInterval;
}

// Odd reports (a cell wider than tall, or three times taller) are not believed.
double TerminalPicture::CellAspect(double fallback) const {
  if (cellWidth_ <= 0 || cellHeight_ <= 0) return fallback;
  const double aspect = static_cast<double>(cellHeight_) / cellWidth_;
  return aspect >= 1.0 && aspect <= 3.0 ? aspect : fallback;
}

void TerminalPicture::Paint(const VisiblePicture& picture, int rows, int columns, std::string& out) {
  switch (way_) {
    case PictureWay::kBlocks:
      blocks_.Paint(picture, FitPictureInTerminal(rows, columns, CellAspect(2.0)), out);
      break;
    case PictureWay::kKitty:
      kitty_.Paint(picture, FitPictureInTerminal(rows, columns, CellAspect(2.0)), out);
      break;
    case PictureWay::kSixel:
      // The last row stays free: a sixel image that ends on it would scroll the screen.
      sixel_.Paint(picture, FitPictureInTerminal(std::max(rows - 1, 1), columns, CellAspect(2.0)), cellWidth_,
                   cellHeight_, out);
      break;
  }
}

void TerminalPicture::Invalidate() {
  blocks_.Invalidate();
  sixel_.Invalidate();
  kitty_.Invalidate();
}

void TerminalPicture::AppendRemoval(std::string& out) const {
  if (way_ == PictureWay::kKitty) TerminalKittyPainter::AppendRemoval(out);
}

}  // namespace velmo
