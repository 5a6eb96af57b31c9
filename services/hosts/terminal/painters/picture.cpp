// The choice of picture and the painting through the chosen painter.
#include "hosts/terminal/painters/picture.h"

#include <algorithm>

namespace velmo {
namespace {

// When the terminal tells nothing, a forced sixel picture assumes the common 8x16-pixel cell.
constexpr int kAssumedCellWidth = 8;
constexpr int kAssumedCellHeight = 16;
// Integer division drops the remainder: 33333 microseconds between symbol frames, 100000 between
// pixel pictures.
constexpr std::chrono::microseconds kSymbolFrameInterval{1'000'000 / 30};
constexpr std::chrono::microseconds kPictureFrameInterval{1'000'000 / 10};
constexpr const char* kOtherWays = " (choose auto, blocks or sextants)";

// Anything but tmux is called screen, so the caller has to rule out kNone first.
const char* MultiplexerName(Multiplexer multiplexer) { return multiplexer == Multiplexer::kTmux ? "tmux" : "screen"; }

}  // namespace

std::string GraphicsRefusal(TerminalGraphics setting, const TerminalType& type, const TerminalAbilities& abilities) {
  switch (setting) {
    case TerminalGraphics::kSextants:
      if (type.linuxConsole) return "sextants: the Linux console's font has no sextants (choose auto or blocks)";
      return "";
    case TerminalGraphics::kSixel:
      if (type.multiplexer == Multiplexer::kScreen) return std::string("sixel: screen does not pass sixel pictures on") + kOtherWays;
      // A terminal that did not answer is not refused: without `answered`, a false `sixel` only
      // means that nothing is known.
      if (abilities.answered && !abilities.sixel) {
        return std::string("sixel: the terminal") + (type.multiplexer == Multiplexer::kTmux ? " (tmux)" : "") +
               " answered that it shows no sixel pictures" + kOtherWays;
      }
      return "";
    case TerminalGraphics::kKitty:
      // Either multiplexer rules kitty out before the answers are looked at, whereas sixel may
      // still go through tmux.
      if (type.multiplexer != Multiplexer::kNone) {
        return std::string("kitty: ") + MultiplexerName(type.multiplexer) + " does not pass kitty pictures on" + kOtherWays;
      }
      if (abilities.answered && !abilities.kitty) return std::string("kitty: the terminal answered that it shows no kitty pictures") + kOtherWays;
      return "";
    case TerminalGraphics::kAuto:
    case TerminalGraphics::kBlocks:
      return "";
  }
  return "";
}

TerminalPicture::TerminalPicture(TerminalColourDepth depth)
    : blocks_(kHalfBlockShape, depth), sextants_(kSextantShape, depth), overlay_(depth) {}

// A way asked for by name is taken without consulting GraphicsRefusal. The painters' records of
// the screen stay as they are, so changing the way over a drawn screen also calls for Invalidate.
void TerminalPicture::Choose(TerminalGraphics setting, const TerminalAbilities& abilities, bool drawsSextants,
                             int cellWidth, int cellHeight) {
  cellWidth_ = cellWidth;
  cellHeight_ = cellHeight;
  const bool sizeKnown = cellWidth > 0 && cellHeight > 0;
  switch (setting) {
    case TerminalGraphics::kBlocks: way_ = PictureWay::kBlocks; break;
    case TerminalGraphics::kSextants: way_ = PictureWay::kSextants; break;
    case TerminalGraphics::kSixel: way_ = PictureWay::kSixel; break;
    case TerminalGraphics::kKitty: way_ = PictureWay::kKitty; break;
    case TerminalGraphics::kAuto:
      // Kitty is taken even when the cell size is unknown, sixel is not: with sixel answered, a
      // 0x0 cell and drawsSextants true, the result is sextants.
      way_ = abilities.kitty                  ? PictureWay::kKitty
             : (abilities.sixel && sizeKnown) ? PictureWay::kSixel
             : drawsSextants                  ? PictureWay::kSextants
                                              : PictureWay::kBlocks;
      break;
  }
  // Only sixel asked for by name gets here, since auto requires a known size. Both values are
  // replaced together: a report of 10x0 becomes 8x16, not a mix of the two.
  if (way_ == PictureWay::kSixel && !sizeKnown) {
    cellWidth_ = kAssumedCellWidth;
    cellHeight_ = kAssumedCellHeight;
  }
}

std::chrono::microseconds TerminalPicture::FrameInterval() const {
  return way_ == PictureWay::kBlocks || way_ == PictureWay::kSextants ? kSymbolFrameInterval : kPictureFrameInterval;
}

// Odd reports (a cell wider than tall, or three times taller) are not believed.
double TerminalPicture::CellAspect(double fallback) const {
  // An 8x16 cell gives 2.0 and is used; 8x30 gives 3.75 and yields the fallback. Testing for zero
  // first keeps the division defined.
  if (cellWidth_ <= 0 || cellHeight_ <= 0) return fallback;
  const double aspect = static_cast<double>(cellHeight_) / cellWidth_;
  return aspect >= 1.0 && aspect <= 3.0 ? aspect : fallback;
}

// The picture without its printed characters through the symbol painter, then the characters
// as text over it.
void TerminalPicture::PaintSymbols(const VisiblePicture& picture, TerminalSymbolPainter& painter, const CellBlock& block,
                                   int columns, std::string& out) {
  const ModeInfo& mode = picture.Mode();
  printed_.Update(picture, viewer_.Look(picture), changedRows_);
  const std::vector<PlacedCharacter> placed =
      PlaceText(printed_.Characters(), mode.textRows, mode.textColumns, block, columns);
  // Must precede the symbol painter, which skips covered cells and marks them unknown. That way a
  // cell is drawn afresh once its text has gone, even if its pixels never changed.
  TerminalTextOverlay::MarkCovered(placed, block, covered_);
  const SymbolSource source{printed_.Pixels().data(), mode.width, mode.height, &picture.Palette(), &changedRows_, &covered_};
  painter.Paint(source, block, out);
  // The overlay writes its own colours to the terminal. If the painter kept trusting its
  // remembered pair, SetColours could leave out a change that the next cell needs.
  if (overlay_.Paint(placed, picture.Palette(), block, out)) painter.ForgetColours();
}

void TerminalPicture::Paint(const VisiblePicture& picture, int rows, int columns, std::string& out) {
  switch (way_) {
    case PictureWay::kBlocks:
      PaintSymbols(picture, blocks_, FitPictureInTerminal(rows, columns, CellAspect(2.0)), columns, out);
      break;
    case PictureWay::kSextants:
      PaintSymbols(picture, sextants_, FitPictureInTerminal(rows, columns, CellAspect(2.0)), columns, out);
      break;
    case PictureWay::kKitty:
      kitty_.Paint(picture, FitPictureInTerminal(rows, columns, CellAspect(2.0)), out);
      break;
    // On 25 rows the picture is fitted into 24; the max keeps the count from reaching 0 on a
    // one-row terminal.
    case PictureWay::kSixel:
      // The last row stays free: a sixel image that ends on it would scroll the screen.
      sixel_.Paint(picture, FitPictureInTerminal(std::max(rows - 1, 1), columns, CellAspect(2.0)), cellWidth_,
                   cellHeight_, out);
      break;
  }
}

// Resets the painters of all four ways, not just the current one, so a later Choose cannot bring
// back a painter with a stale record of the screen.
void TerminalPicture::Invalidate() {
  blocks_.Invalidate();
  sextants_.Invalidate();
  viewer_.Forget();
  overlay_.Invalidate();
  sixel_.Invalidate();
  kitty_.Invalidate();
}

void TerminalPicture::AppendRemoval(std::string& out) const {
  // Goes by the current way, so it has to be called before Choose moves away from kitty; for the
  // other ways nothing is appended.
  if (way_ == PictureWay::kKitty) TerminalKittyPainter::AppendRemoval(out);
}

}  // namespace velmo
