// Block symbol painting with a cell diff: each cell's pixels reduced to two colours (the most
// common one as the ground, every other pixel as ink in the most common other colour, so thin
// lines keep their shape), then written in whichever of the two ways the terminal's current
// colours already fit.
#include "hosts/terminal/painters/symbol_painter.h"

#include <algorithm>
#include <cstring>

#include "display/utf8.h"
#include "hosts/terminal/painters/cursor_moves.h"

namespace velmo {
namespace {

constexpr int kMostPixels = 6;
constexpr char kSpace[] = " ";
constexpr char kFullBlock[] = "\xE2\x96\x88";  // █

// Sextant patterns: bit i is the pixel i (1 2 / 3 4 / 5 6 in the standard's numbering). The
// block runs through them in order, leaving out the empty and full cells and the two halves,
// which are the older "▌" and "▐".
std::string SextantOf(unsigned pattern) {
  constexpr unsigned kLeftHalf = 0b010101;
  constexpr unsigned kRightHalf = 0b101010;
  if (pattern == 0) return kSpace;
  if (pattern == 0b111111) return kFullBlock;
  if (pattern == kLeftHalf) return "\xE2\x96\x8C";   // ▌
  if (pattern == kRightHalf) return "\xE2\x96\x90";  // ▐
  const char32_t code = 0x1FB00 + pattern - 1 - (pattern > kLeftHalf ? 1 : 0) - (pattern > kRightHalf ? 1 : 0);
  std::string symbol;
  AppendUtf8(symbol, code);
  return symbol;
}

const std::array<std::string, 64>& Sextants() {
  static const std::array<std::string, 64> symbols = [] {
    std::array<std::string, 64> table;
    for (unsigned pattern = 0; pattern < table.size(); ++pattern) table[pattern] = SextantOf(pattern);
    return table;
  }();
  return symbols;
}

}  // namespace

const char* SymbolOf(SymbolShape shape, unsigned pattern) {
  if (shape == kSextantShape) return Sextants()[pattern & 63].c_str();
  static constexpr const char* kHalves[] = {kSpace, "\xE2\x96\x80", "\xE2\x96\x84", kFullBlock};  // ▀ ▄
  return kHalves[pattern & 3];
}

TerminalSymbolPainter::TerminalSymbolPainter(SymbolShape shape, TerminalColourDepth depth)
    : shape_(shape), depth_(depth), fullPattern_((1U << (shape.across * shape.down)) - 1) {}

void TerminalSymbolPainter::Invalidate() {
  known_.assign(known_.size(), false);
  foreground_ = background_ = -1;
  cursorRow_ = cursorColumn_ = -1;
}

void TerminalSymbolPainter::SetPalette(const std::array<Rgb, 16>& palette) {
  if (paletteSet_ && palette == palette_) return;
  palette_ = palette;
  paletteSet_ = true;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    foregroundParameters_[i] = ColourParameters(depth_, static_cast<int>(i), palette[i], false);
    backgroundParameters_[i] = ColourParameters(depth_, static_cast<int>(i), palette[i], true);
  }
  std::array<int, 16> foregroundLengths{};
  std::array<int, 16> backgroundLengths{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    foregroundLengths[i] = static_cast<int>(foregroundParameters_[i].size());
    backgroundLengths[i] = static_cast<int>(backgroundParameters_[i].size());
  }
  plan_.SetColourLengths(foregroundLengths, backgroundLengths);
  Invalidate();
}

// A cell's two colours back from the pixels it shows.
TerminalSymbolPainter::CellColours TerminalSymbolPainter::ColoursOf(std::uint32_t shown) const {
  CellColours cell;
  cell.foreground = cell.background = static_cast<int>(shown & 0x0F);
  for (int i = 0; i < shape_.across * shape_.down; ++i) {
    const int colour = static_cast<int>(shown >> (4 * i) & 0x0F);
    if (colour == cell.foreground) {
      cell.pattern |= 1U << i;
    } else {
      cell.background = colour;
    }
  }
  if (cell.background == cell.foreground) cell.pattern = 0;  // one colour: a blank in it
  return cell;
}

// Changes only the colours that differ; -1 leaves one as it is.
void TerminalSymbolPainter::SetColours(int foreground, int background, std::string& out) {
  const bool newForeground = foreground >= 0 && foreground != foreground_;
  const bool newBackground = background >= 0 && background != background_;
  if (!newForeground && !newBackground) return;
  out += "\x1b[";
  if (newForeground) out += foregroundParameters_[static_cast<std::size_t>(foreground)];
  if (newForeground && newBackground) out += ';';
  if (newBackground) out += backgroundParameters_[static_cast<std::size_t>(background)];
  out += 'm';
  if (newForeground) foreground_ = foreground;
  if (newBackground) background_ = background;
}

// Two colours or fewer are shown exactly. With more, the ground is the colour the neighbourhood
// is mostly made of, where the cell has it (else the cell's most common colour), and every other
// pixel is ink in the most common of the others: thin lines on a ground keep their shape.
TerminalSymbolPainter::CellColours TerminalSymbolPainter::Reduce(const std::uint8_t* pixels, int row, int column) const {
  const int count = shape_.across * shape_.down;
  std::array<int, 16> frequency{};
  int colours = 0;
  for (int i = 0; i < count; ++i) colours += frequency[pixels[i] & 0x0F]++ == 0 ? 1 : 0;
  CellColours cell;
  cell.background = pixels[0] & 0x0F;
  for (int i = 1; i < count; ++i) {
    if (frequency[pixels[i] & 0x0F] > frequency[static_cast<std::size_t>(cell.background)]) cell.background = pixels[i] & 0x0F;
  }
  if (colours > 2) {
    const int ground = Ground(row, column);
    if (frequency[static_cast<std::size_t>(ground)] > 0) cell.background = ground;
  }
  cell.foreground = cell.background;
  for (int i = 0; i < count; ++i) {
    const int colour = pixels[i] & 0x0F;
    if (colour == cell.background) continue;
    cell.pattern |= 1U << i;
    if (cell.foreground == cell.background || frequency[static_cast<std::size_t>(colour)] > frequency[static_cast<std::size_t>(cell.foreground)]) {
      cell.foreground = colour;
    }
  }
  return cell;
}

// The most common colour of the cells around (row, column) and the cell itself.
int TerminalSymbolPainter::Ground(int row, int column) const {
  const std::vector<std::uint8_t>& samples = sampler_.Output();
  const int width = drawnBlock_.columns * shape_.across;
  const int height = drawnBlock_.rows * shape_.down;
  std::array<int, 16> frequency{};
  const int x0 = std::max(0, (column - 1) * shape_.across), x1 = std::min(width, (column + 2) * shape_.across);
  const int y0 = std::max(0, (row - 1) * shape_.down), y1 = std::min(height, (row + 2) * shape_.down);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) ++frequency[samples[static_cast<std::size_t>(y * width + x)] & 0x0F];
  }
  return static_cast<int>(std::max_element(frequency.begin(), frequency.end()) - frequency.begin());
}

// The pixels as the cell shows them: ink in the foreground, the rest in the background.
std::uint32_t TerminalSymbolPainter::Shown(const CellColours& cell) const {
  std::uint32_t shown = 0;
  for (int i = 0; i < shape_.across * shape_.down; ++i) {
    const int colour = (cell.pattern >> i & 1U) != 0 ? cell.foreground : cell.background;
    shown |= static_cast<std::uint32_t>(colour) << (4 * i);
  }
  return shown;
}

// A cell of one colour is a blank in that background. Otherwise the symbol or its inverse (ink
// and ground swapped); with 8 colours a bright colour can only be a foreground (bold), so it
// takes the ink where it can, and a cell of one bright colour is a full block on its dark half.
SymbolWays TerminalSymbolPainter::WaysOf(const CellColours& cell) const {
  const bool eight = depth_ == TerminalColourDepth::k8;
  const auto bright = [](int colour) { return (colour & 8) != 0; };
  const auto glyph = [this](unsigned pattern) { return static_cast<int>(std::strlen(SymbolOf(shape_, pattern))); };
  SymbolWays ways;
  if (cell.pattern == 0) {
    ways.ways[0] = eight && bright(cell.background) ? SymbolWay{cell.background, cell.background, fullPattern_, glyph(fullPattern_)}
                                                    : SymbolWay{-1, cell.background, 0, 1};
    return ways;
  }
  const SymbolWay asIs{cell.foreground, cell.background, cell.pattern, glyph(cell.pattern)};
  const SymbolWay inverse{cell.background, cell.foreground, cell.pattern ^ fullPattern_, glyph(cell.pattern ^ fullPattern_)};
  ways.count = 0;
  for (const SymbolWay& way : {asIs, inverse}) {
    if (!eight || !bright(way.background)) ways.ways[static_cast<std::size_t>(ways.count++)] = way;
  }
  if (ways.count == 0) {  // two bright colours: neither shows exactly, the ink does
    ways.ways[0] = asIs;
    ways.count = 1;
  }
  return ways;
}

void TerminalSymbolPainter::WriteWay(const SymbolWay& way, std::string& out) {
  SetColours(way.foreground, way.background, out);
  out += way.pattern == 0 ? kSpace : SymbolOf(shape_, way.pattern);
}

void TerminalSymbolPainter::Geometry(const SymbolSource& source, const CellBlock& block) {
  const auto cellCount = static_cast<std::size_t>(block.rows) * static_cast<std::size_t>(block.columns);
  if (block == drawnBlock_ && drawn_.size() == cellCount && source.width == sourceWidth_ && source.height == sourceHeight_) {
    return;
  }
  drawnBlock_ = block;
  sourceWidth_ = source.width;
  sourceHeight_ = source.height;
  drawn_.assign(cellCount, 0);
  known_.assign(cellCount, false);
  allRows_.assign(static_cast<std::size_t>(source.height), true);
  sampler_.Reset(source.width, source.height, block.columns * shape_.across, block.rows * shape_.down);
  sampler_.Update(source.pixels, allRows_);
}

void TerminalSymbolPainter::Paint(const SymbolSource& source, const CellBlock& block, std::string& out) {
  SetPalette(*source.palette);
  const bool sampledAll = !(block == drawnBlock_) || source.width != sourceWidth_ || source.height != sourceHeight_;
  Geometry(source, block);
  if (!sampledAll) sampler_.Update(source.pixels, source.changedRows != nullptr ? *source.changedRows : allRows_);
  const std::vector<std::uint8_t>& samples = sampler_.Output();
  const auto sampleWidth = static_cast<std::size_t>(block.columns * shape_.across);
  std::array<std::uint8_t, kMostPixels> pixels{};
  planned_.clear();
  gapWays_.clear();
  places_.clear();
  CursorSpot cursor{cursorRow_, cursorColumn_};  // where it will stand, written so far
  for (int row = 0; row < block.rows; ++row) {
    for (int column = 0; column < block.columns; ++column) {
      const auto index = static_cast<std::size_t>(row) * static_cast<std::size_t>(block.columns) + static_cast<std::size_t>(column);
      if (source.coveredCells != nullptr && (*source.coveredCells)[index]) {
        known_[index] = false;
        continue;
      }
      for (int y = 0; y < shape_.down; ++y) {
        const std::uint8_t* line = samples.data() + static_cast<std::size_t>(row * shape_.down + y) * sampleWidth;
        for (int x = 0; x < shape_.across; ++x) pixels[static_cast<std::size_t>(y * shape_.across + x)] = line[column * shape_.across + x];
      }
      const CellColours cell = Reduce(pixels.data(), row, column);
      const std::uint32_t shown = Shown(cell);
      if (known_[index] && drawn_[index] == shown) continue;
      const CursorSpot place{block.top + row, block.left + column};
      PlannedCell planned{WaysOf(cell), CursorMoveLength(cursor, place), static_cast<int>(gapWays_.size()), 0, 0, false};
      AddGap(block, cursor, place, index, planned);
      planned_.push_back(planned);
      places_.push_back(place);
      drawn_[index] = shown;
      known_[index] = true;
      // After the block's last column the cursor may wait to wrap: place it anew.
      cursor = CursorSpot{place.row, column + 1 < block.columns ? place.column + 1 : -1};
    }
  }
  plan_.Choose(planned_, gapWays_, foreground_, background_);
  Write(out);
}

// The unchanged cells between the cursor and `place` on its row, when every one is known and
// writing them could be shorter than the move (each is a byte at least).
void TerminalSymbolPainter::AddGap(const CellBlock& block, CursorSpot cursor, CursorSpot place, std::size_t index,
                                   PlannedCell& planned) {
  const int gap = place.column - cursor.column;
  if (cursor.row != place.row || cursor.column < block.left || gap <= 0 || gap >= planned.moveLength) return;
  const std::size_t first = index - static_cast<std::size_t>(gap);
  for (std::size_t at = first; at < index; ++at) {
    if (!known_[at]) return;
  }
  for (std::size_t at = first; at < index; ++at) gapWays_.push_back(WaysOf(ColoursOf(drawn_[at])));
  planned.gapCount = gap;
}

// The planned cells written as the plan says.
void TerminalSymbolPainter::Write(std::string& out) {
  for (std::size_t k = 0; k < planned_.size(); ++k) {
    const PlannedCell& cell = planned_[k];
    const CursorSpot place = places_[k];
    if (cell.writesGap) {
      for (int i = cell.gapFirst; i < cell.gapFirst + cell.gapCount; ++i) {
        const SymbolWays& ways = gapWays_[static_cast<std::size_t>(i)];
        WriteWay(ways.ways[static_cast<std::size_t>(plan_.Cheapest(ways, foreground_, background_))], out);
      }
    } else {
      AppendCursorMove(CursorSpot{cursorRow_, cursorColumn_}, place, out);
    }
    WriteWay(cell.ways.ways[static_cast<std::size_t>(cell.chosen)], out);
    cursorRow_ = place.row;
    cursorColumn_ = place.column - drawnBlock_.left + 1 < drawnBlock_.columns ? place.column + 1 : -1;
  }
}

}  // namespace velmo
