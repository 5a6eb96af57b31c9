// Block symbol painting with a cell diff: each cell's pixels reduced to two colours (the most
// common one as the ground, every other pixel as ink in the most common other colour, so thin
// lines keep their shape), then written in whichever of the two ways the terminal's current
// colours already fit.
#include "hosts/terminal/painters/symbol_painter.h"

#include <algorithm>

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
  Invalidate();
}

void TerminalSymbolPainter::MoveTo(int row, int column, std::string& out) {
  AppendCursorMove(CursorSpot{cursorRow_, cursorColumn_}, CursorSpot{row, column}, out);
  cursorRow_ = row;
  cursorColumn_ = column;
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
// and ground swapped), whichever needs fewer colour changes; with 8 colours a bright colour can
// only be a foreground (bold), so it takes the ink where it can.
void TerminalSymbolPainter::WriteCell(CellColours cell, std::string& out) {
  const bool eight = depth_ == TerminalColourDepth::k8;
  const auto bright = [](int colour) { return (colour & 8) != 0; };
  if (cell.pattern == 0) {
    if (eight && bright(cell.background)) {
      SetColours(cell.background, cell.background, out);  // ground: the colour's dark half
      out += kFullBlock;
    } else {
      SetColours(-1, cell.background, out);
      out += kSpace;
    }
    return;
  }
  const CellColours inverse{cell.background, cell.foreground, cell.pattern ^ fullPattern_};
  const auto misses = [&](const CellColours& way) {
    if (eight && bright(way.background) && !bright(way.foreground)) return 3;
    return (foreground_ != way.foreground ? 1 : 0) + (background_ != way.background ? 1 : 0);
  };
  const CellColours& way = misses(inverse) < misses(cell) ? inverse : cell;
  SetColours(way.foreground, way.background, out);
  out += SymbolOf(shape_, way.pattern);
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
  cursorRow_ = cursorColumn_ = -1;  // other output may have moved it since the last paint
  std::array<std::uint8_t, kMostPixels> pixels{};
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
      MoveTo(block.top + row, block.left + column, out);
      WriteCell(cell, out);
      drawn_[index] = shown;
      known_[index] = true;
      // After the block's last column the cursor may wait to wrap: place it anew.
      cursorColumn_ = column + 1 < block.columns ? cursorColumn_ + 1 : -1;
    }
  }
}

}  // namespace velmo
