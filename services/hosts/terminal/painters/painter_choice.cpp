// The choice of picture and the painting through the chosen painter.
#include "hosts/terminal/painters/painter_choice.h"

#include <algorithm>

#include "display/modes.h"
#include "display/page_image.h"

namespace velmo {
namespace {

// When the terminal tells nothing, a forced sixel or kitty picture assumes the common 8x16 cell.
constexpr int kAssumedCellWidth = 8;
constexpr int kAssumedCellHeight = 16;
// A cell size beyond this is no true report.
constexpr int kLargestCell = 512;
// xterm's own limit on sixel pictures, for terminals that do not say theirs.
constexpr int kDefaultGraphicWidth = 1000;
constexpr int kDefaultGraphicHeight = 1000;
// Our own bound on a picture's side, whatever the terminal: a frame's work and memory stay in
// proportion to the picture (a 640x480 page at most six times over).
constexpr int kLargestPictureSide = 4096;
// Whole-number division makes this 33,333 microseconds, about 30 frames a second; pixel pictures
// get 10.
constexpr std::chrono::microseconds kSymbolFrameInterval{1'000'000 / 30};
constexpr std::chrono::microseconds kPictureFrameInterval{1'000'000 / 10};
constexpr const char* kOtherWays = " (choose auto, blocks or sextants)";

// Anything but tmux is called screen, so callers rule out kNone first.
const char* MultiplexerName(Multiplexer multiplexer) { return multiplexer == Multiplexer::kTmux ? "tmux" : "screen"; }

}  // namespace

// An empty string means the setting may be used. Refusal needs a known obstacle: a terminal that
// has not answered the query is given the benefit of the doubt, and auto and blocks are accepted
// everywhere.
std::string GraphicsRefusal(TerminalGraphics setting, const TerminalType& type, const TerminalAbilities& abilities) {
  switch (setting) {
    case TerminalGraphics::kSextants:
      if (type.linuxConsole) return "sextants: the Linux console's font has no sextants (choose auto or blocks)";
      return "";
    case TerminalGraphics::kSixel:
      if (type.multiplexer == Multiplexer::kScreen) return std::string("sixel: screen does not pass sixel pictures on") + kOtherWays;
      // tmux is judged by its answer like any terminal and merely named in the message, while
      // screen was refused above without asking.
      if (abilities.answered && !abilities.sixel) {
        return std::string("sixel: the terminal") + (type.multiplexer == Multiplexer::kTmux ? " (tmux)" : "") +
               " answered that it shows no sixel pictures" + kOtherWays;
      }
      return "";
    case TerminalGraphics::kKitty:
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

GraphicsPainterChoice::GraphicsPainterChoice(TerminalColourDepth depth)
    : blocks_(kHalfBlockShape, depth), sextants_(kSextantShape, depth), overlay_(depth) {}

// Settles the way of painting and the sizes that the fit and the messages work from; it draws
// nothing. It has to run before Paint, NoRoomRefusal and FrameInterval can reflect the setting.
void GraphicsPainterChoice::Choose(TerminalGraphics setting, const TerminalAbilities& abilities, bool drawsSextants,
                             int cellWidth, int cellHeight) {
  const bool sizeKnown = cellWidth > 0 && cellHeight > 0 && cellWidth <= kLargestCell && cellHeight <= kLargestCell;
  // Zero stands for an unknown size, which CellAspect answers with its fallback.
  cellWidth_ = sizeKnown ? cellWidth : 0;
  cellHeight_ = sizeKnown ? cellHeight : 0;
  // Only auto may turn to symbols when a picture has no room; a forced sixel or kitty explains
  // itself in a note instead.
  fallBack_ = setting == TerminalGraphics::kAuto;
  drawsSextants_ = drawsSextants;
  graphicWidth_ = abilities.graphicWidth;
  graphicHeight_ = abilities.graphicHeight;
  switch (setting) {
    case TerminalGraphics::kBlocks: way_ = PictureWay::kBlocks; break;
    case TerminalGraphics::kSextants: way_ = PictureWay::kSextants; break;
    case TerminalGraphics::kSixel: way_ = PictureWay::kSixel; break;
    case TerminalGraphics::kKitty: way_ = PictureWay::kKitty; break;
    case TerminalGraphics::kAuto:
      // The first match wins. Sixel needs a believable cell size here, whereas kitty is taken
      // without one and then uses the assumed cell.
      way_ = abilities.kitty                  ? PictureWay::kKitty
             : (abilities.sixel && sizeKnown) ? PictureWay::kSixel
             : drawsSextants                  ? PictureWay::kSextants
                                              : PictureWay::kBlocks;
      break;
  }
  // This comes after the choice because only pixel pictures need a size to divide by; for blocks
  // and sextants the zeros stay.
  if ((way_ == PictureWay::kSixel || way_ == PictureWay::kKitty) && !sizeKnown) {
    cellWidth_ = kAssumedCellWidth;
    cellHeight_ = kAssumedCellHeight;
  }
}

// Goes by the chosen way, so an auto choice of pictures that falls back to symbols for lack of
// room keeps the slower pace.
std::chrono::microseconds GraphicsPainterChoice::FrameInterval() const {
  return way_ == PictureWay::kBlocks || way_ == PictureWay::kSextants ? kSymbolFrameInterval : kPictureFrameInterval;
}

// Odd reports (a cell wider than tall, or three times taller) are not believed.
double GraphicsPainterChoice::CellAspect(double fallback) const {
  if (cellWidth_ <= 0 || cellHeight_ <= 0) return fallback;
  const double aspect = static_cast<double>(cellHeight_) / cellWidth_;
  // An 8x16 cell gives 2.0 and is used; 16x8 gives 0.5 and 8x32 gives 4.0, so both yield the
  // fallback.
  return aspect >= 1.0 && aspect <= 3.0 ? aspect : fallback;
}

// The space is the cells' pixels, cut to the side limit and then to the graphics limit. Callers
// take a scaleX above zero as a fit and anything else as no room.
ScaledPicture GraphicsPainterChoice::PixelFit(int width, int height, int rows, int columns) const {
  const bool sixel = way_ == PictureWay::kSixel;
  // The minimum is taken in long before narrowing to int: 240 cells of 20 pixels make 4800, cut to
  // 4096.
  const auto side = [](long cells, int cell) { return static_cast<int>(std::min<long>(cells * cell, kLargestPictureSide)); };
  // Sixel: the last row stays free, since a picture that ends on it would scroll the screen.
  int spaceWidth = side(columns, cellWidth_);
  // On 24 rows of 16 pixels sixel gets 23 rows, or 368 pixels, and kitty all 384.
  int spaceHeight = side(sixel ? std::max(rows - 1, 0) : rows, cellHeight_);
  const bool told = graphicWidth_ > 0 && graphicHeight_ > 0;
  // Kitty is held to a graphics limit only if the terminal reported both sides; sixel falls back
  // on the default limit.
  if (sixel || told) {
    spaceWidth = std::min(spaceWidth, told ? graphicWidth_ : kDefaultGraphicWidth);
    spaceHeight = std::min(spaceHeight, told ? graphicHeight_ : kDefaultGraphicHeight);
  }
  return FitWholeScale(width, height, spaceWidth, spaceHeight, kLargestPictureSide, cellWidth_, cellHeight_, rows, columns);
}

// The size named is the one the picture needs at 4:3, which may be taller than its own.
std::string GraphicsPainterChoice::NoRoomReason(int width, int height, int rows, int columns) const {
  // Only sixel and kitty reach this, as both callers make sure of the way first.
  const char* name = way_ == PictureWay::kSixel ? "sixel" : "kitty";
  const bool sixel = way_ == PictureWay::kSixel;
  const long roomWidth = static_cast<long>(columns) * cellWidth_;
  const long roomHeight = static_cast<long>(sixel ? std::max(rows - 1, 0) : rows) * cellHeight_;
  const ScaledPicture needed = SmallestFourThree(width, height);
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string shown = needed.height == height ? "" : " (" + std::to_string(needed.width) + "x" + std::to_string(needed.height) + " at 4:3)";
  std::string reason = std::string(name) + ": a " + size + " picture" + shown + " does not fit in the terminal's " +
                       std::to_string(roomWidth) + "x" + std::to_string(roomHeight) + " pixels";
  const bool told = graphicWidth_ > 0 && graphicHeight_ > 0;
  // The same condition and limits as in PixelFit, so that the message names the bound that was
  // really applied; a change to one belongs in both.
  if (sixel || told) {
    const int largestWidth = told ? graphicWidth_ : kDefaultGraphicWidth;
    const int largestHeight = told ? graphicHeight_ : kDefaultGraphicHeight;
    // The cells have room enough, so the graphics limit is what stood in the way and the message
    // names that instead.
    if (roomWidth >= needed.width && roomHeight >= needed.height) {
      reason = std::string(name) + ": the terminal shows pictures up to " + std::to_string(largestWidth) + "x" +
               std::to_string(largestHeight) + " pixels, and this one is " + size + shown;
    }
  }
  return reason + kOtherWays;
}

// Tells beforehand whether a forced sixel or kitty could show the largest picture of any mode;
// empty means no objection. It relies on the cell size and limits stored by Choose.
std::string GraphicsPainterChoice::NoRoomRefusal(int rows, int columns) const {
  if (fallBack_ || (way_ != PictureWay::kSixel && way_ != PictureWay::kKitty)) return "";
  int width = 0;
  int height = 0;
  for (int number = 0; number < 256; ++number) {
    const ModeInfo* mode = FindMode(number);
    if (mode == nullptr) continue;
    // Width and height are maximised apart, so the tested size may belong to no single mode:
    // 640x200 and 320x400 would be tested as 640x400.
    width = std::max(width, mode->width);
    height = std::max(height, mode->height);
  }
  if (PixelFit(width, height, rows, columns).scaleX > 0) return "";
  return NoRoomReason(width, height, rows, columns);
}

// The picture in its own pixels where it fits; else symbols (auto) or the one line that says why.
void GraphicsPainterChoice::PaintPixels(const VisiblePicture& picture, int rows, int columns, std::string& out) {
  const IndexedImage& image = picture.Image();
  const ScaledPicture fit = PixelFit(image.width, image.height, rows, columns);
  if (fit.scaleX > 0) {
    // With the note forgotten, the same message is written again if the room is lost later.
    note_.clear();
    if (way_ == PictureWay::kSixel) {
      sixel_.Paint(picture, fit, out);
    } else {
      kitty_.Paint(picture, fit, out);
    }
  } else if (fallBack_) {
    PaintSymbols(picture, drawsSextants_ ? sextants_ : blocks_, rows, columns, out);
  } else {
    const std::string note = NoRoomReason(image.width, image.height, rows, columns);
    // The same message was already written, so repeated frames add nothing to the output.
    if (note == note_) return;
    note_ = note;
    // Row after row from the top, each short of the last column (which would wrap).
    const auto width = static_cast<std::size_t>(std::max(columns - 1, 1));
    out += "\x1b[0m";
    // At 80 columns each row takes 79 characters, so a note of 100 fills one row and puts 21 on
    // the next. Text beyond the last row is dropped.
    for (std::size_t at = 0, row = 1; at < note.size() && row <= static_cast<std::size_t>(rows); at += width, ++row) {
      out += "\x1b[" + std::to_string(row) + ";1H" + note.substr(at, width);
    }
  }
}

// The picture without its printed characters through the symbol painter, then the characters
// as text over it.
void GraphicsPainterChoice::PaintSymbols(const VisiblePicture& picture, TerminalSymbolPainter& painter, int rows, int columns,
                                   std::string& out) {
  const ModeInfo& mode = picture.Mode();
  const IndexedImage& image = picture.Image();
  const SymbolShape shape = painter.Shape();
  const CellBlock block =
      FitSymbolsInTerminal(rows, columns, CellAspect(2.0), image.width, image.height, shape.across, shape.down);
  // Comes first because the characters placed below and the pixels and changed rows handed to the
  // painter are all read after this update.
  printed_.Update(picture, viewer_.Look(picture), changedRows_);
  const std::vector<PlacedCharacter> placed =
      PlaceText(printed_.Characters(), mode.textRows, mode.textColumns, block, columns);
  TerminalTextOverlay::MarkCovered(placed, block, covered_);
  // Holds pointers into this object's members and the picture, so it serves for this one call and
  // must not outlive it.
  const SymbolSource source{printed_.Pixels().data(), image.width, image.height, &picture.Palette(), &changedRows_, &covered_};
  painter.Paint(source, block, out);
  // The text goes out after the symbols, so that it lies on top. Both share one output stream, and
  // when the overlay returns true the painter drops the colours it remembers.
  if (overlay_.Paint(placed, picture.Palette(), block, columns, out)) painter.ForgetColours();
}

void GraphicsPainterChoice::Paint(const VisiblePicture& picture, int rows, int columns, std::string& out) {
  switch (way_) {
    case PictureWay::kBlocks: PaintSymbols(picture, blocks_, rows, columns, out); break;
    case PictureWay::kSextants: PaintSymbols(picture, sextants_, rows, columns, out); break;
    case PictureWay::kKitty:
    case PictureWay::kSixel: PaintPixels(picture, rows, columns, out); break;
  }
}

// Resets every painter, not just the chosen one, since auto can move between pictures and symbols
// as the room changes. Clearing the note lets the message be written afresh too.
void GraphicsPainterChoice::Invalidate() {
  blocks_.Invalidate();
  sextants_.Invalidate();
  viewer_.Forget();
  overlay_.Invalidate();
  sixel_.Invalidate();
  kitty_.Invalidate();
  note_.clear();
}

// Kitty pictures stay in the terminal under their ids until a command deletes them; for the other
// ways nothing is appended.
void GraphicsPainterChoice::AppendRemoval(std::string& out) const {
  if (way_ == PictureWay::kKitty) TerminalKittyPainter::AppendRemoval(out);
}

}  // namespace velmo
