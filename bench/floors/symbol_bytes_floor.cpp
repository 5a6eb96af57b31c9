// The fewest symbol bytes: a shortest path over the terminal's colours, cell by changed cell.
#include "floors/symbol_bytes_floor.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "floors/fewest_moves.h"

namespace velmo::bench {
namespace {

constexpr std::size_t kUnreached = std::numeric_limits<std::size_t>::max() / 2;

int StateOf(int foreground, int background) { return (foreground + 1) * 17 + (background + 1); }
int ForegroundOf(int state) { return state / 17 - 1; }
int BackgroundOf(int state) { return state % 17 - 1; }

}  // namespace

SymbolBytesFloor::SymbolBytesFloor(SymbolShape shape, TerminalColourDepth depth, CellBlock block, int terminalColumns)
    : shape_(shape), depth_(depth), block_(block), terminalColumns_(terminalColumns), state_(StateOf(-1, -1)) {}

std::vector<SymbolBytesFloor::Way> SymbolBytesFloor::WaysOf(std::uint32_t shown) const {
  const int count = shape_.across * shape_.down;
  const unsigned full = (1U << count) - 1;
  const int first = static_cast<int>(shown & 0x0F);
  int second = -1;
  unsigned pattern = 0;  // the pixels of the first colour
  for (int i = 0; i < count; ++i) {
    const int colour = static_cast<int>(shown >> (4 * i) & 0x0F);
    if (colour == first) {
      pattern |= 1U << i;
    } else {
      second = colour;
    }
  }
  const auto glyph = [&](unsigned ink) { return std::strlen(SymbolOf(shape_, ink)); };
  const bool eight = depth_ == TerminalColourDepth::k8;
  const auto shows = [&](int background) { return !eight || background < 8; };  // 8 colours: no bright ground
  std::vector<Way> ways;
  // Both colours of a cell are its own: a cell of one colour is a blank in it (the foreground
  // unseen), or with 8 colours a bright one a full block on its dark half.
  if (second < 0) {
    ways.push_back(shows(first) ? Way{-1, first, glyph(0)} : Way{first, first, glyph(full)});
    return ways;
  }
  const Way asIs{first, second, glyph(pattern)};
  const Way inverse{second, first, glyph(pattern ^ full)};
  if (shows(asIs.background)) ways.push_back(asIs);
  if (shows(inverse.background)) ways.push_back(inverse);
  if (ways.empty()) ways = {asIs, inverse};  // neither shows exactly: either is as good
  return ways;
}

// Every way of writing the cell from every colour state reached so far.
void SymbolBytesFloor::Write(std::uint32_t shown, Costs& costs) const {
  Costs next;
  next.fill(kUnreached);
  const std::vector<Way> ways = WaysOf(shown);
  for (int state = 0; state < kStates; ++state) {
    if (costs[static_cast<std::size_t>(state)] >= kUnreached) continue;
    const int foreground = ForegroundOf(state), background = BackgroundOf(state);
    for (const Way& way : ways) {
      const bool newForeground = way.foreground >= 0 && way.foreground != foreground;
      const bool newBackground = way.background >= 0 && way.background != background;
      std::size_t bytes = way.glyph;
      if (newForeground || newBackground) {
        bytes += 3 + (newForeground ? foregroundLength_[static_cast<std::size_t>(way.foreground)] : 0) +
                 (newBackground ? backgroundLength_[static_cast<std::size_t>(way.background)] : 0) +
                 (newForeground && newBackground ? 1 : 0);
      }
      const int reached = StateOf(newForeground ? way.foreground : foreground, newBackground ? way.background : background);
      std::size_t& best = next[static_cast<std::size_t>(reached)];
      best = std::min(best, costs[static_cast<std::size_t>(state)] + bytes);
    }
  }
  costs = next;
}

std::size_t SymbolBytesFloor::Next(const std::vector<std::uint32_t>& cells, const std::array<Rgb, 16>& palette) {
  if (shown_.size() != cells.size()) {
    shown_.assign(cells.size(), 0);
    known_.assign(cells.size(), false);
  }
  for (int colour = 0; colour < 16; ++colour) {
    const Rgb& rgb = palette[static_cast<std::size_t>(colour)];
    foregroundLength_[static_cast<std::size_t>(colour)] = ColourParameters(depth_, colour, rgb, false).size();
    backgroundLength_[static_cast<std::size_t>(colour)] = ColourParameters(depth_, colour, rgb, true).size();
  }
  Costs costs;
  costs.fill(kUnreached);
  costs[static_cast<std::size_t>(state_)] = 0;
  for (int row = 0; row < block_.rows; ++row) {
    for (int column = 0; column < block_.columns; ++column) {
      const auto index = static_cast<std::size_t>(row * block_.columns + column);
      if (known_[index] && shown_[index] == cells[index]) continue;
      const int terminalRow = block_.top + row, terminalColumn = block_.left + column;
      const std::size_t move = FewestMoveBytes(row_, column_, terminalRow, terminalColumn);
      Costs moved = costs;
      for (std::size_t& cost : moved) cost += move;
      // The gap from the cursor, every cell in it unchanged, written again instead: only worth
      // trying while it has fewer cells than the move has bytes.
      const int gap = terminalColumn - column_;
      if (row_ == terminalRow && column_ >= block_.left && gap > 0 && static_cast<std::size_t>(gap) < move) {
        Costs rewritten = costs;
        for (std::size_t at = index - static_cast<std::size_t>(gap); at < index; ++at) Write(cells[at], rewritten);
        for (std::size_t state = 0; state < moved.size(); ++state) moved[state] = std::min(moved[state], rewritten[state]);
      }
      costs = moved;
      Write(cells[index], costs);
      shown_[index] = cells[index];
      known_[index] = true;
      row_ = terminalRow;
      column_ = terminalColumn + 1 < terminalColumns_ ? terminalColumn + 1 : -1;
    }
  }
  const auto cheapest = std::min_element(costs.begin(), costs.end());
  state_ = static_cast<int>(cheapest - costs.begin());
  return *cheapest;
}

}  // namespace velmo::bench
