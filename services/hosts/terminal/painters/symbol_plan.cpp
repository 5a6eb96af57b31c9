// The plan as a shortest path: one layer of reached colour states per written cell (at most
// 17 x 17, in practice a few), each remembering the state it came from.
#include "hosts/terminal/painters/symbol_plan.h"

#include <algorithm>

namespace velmo {
namespace {

// Choose extends every colour state kept for the previous cell by a cursor move or a rewritten
// gap, then by each way of writing the cell, and Reach keeps the cheapest node per state. The
// parent indices are then followed backwards to fill in the cells. Cost prices gaps and cells from
// the stored colour lengths, so SetColourLengths has to come before Choose. Colours are shifted by
// one to make room for -1: (-1, -1) gives slot 0 and (15, 15) gives 288, the last.
int StateOf(int foreground, int background) { return (foreground + 1) * 17 + (background + 1); }

}  // namespace

void SymbolPlan::SetColourLengths(const std::array<int, 16>& foreground, const std::array<int, 16>& background) {
  foregroundLength_ = foreground;
  backgroundLength_ = background;
}

// A way's colour of -1 adds no bytes and leaves the current colour as it is. With parameter
// lengths of 2 and 2 and a 3-byte glyph, changing both colours costs 3 + 1 + 2 + 2 + 3 = 11.
int SymbolPlan::Cost(const SymbolWay& way, int& foreground, int& background) const {
  const bool newForeground = way.foreground >= 0 && way.foreground != foreground;
  const bool newBackground = way.background >= 0 && way.background != background;
  int bytes = way.glyphLength;
  if (newForeground || newBackground) {
    bytes += 3 + (newForeground && newBackground ? 1 : 0);  // ESC [ ... m, and ";" between two
    if (newForeground) bytes += foregroundLength_[static_cast<std::size_t>(way.foreground)];
    if (newBackground) bytes += backgroundLength_[static_cast<std::size_t>(way.background)];
  }
  if (newForeground) foreground = way.foreground;
  if (newBackground) background = way.background;
  return bytes;
}

int SymbolPlan::Cheapest(const SymbolWays& ways, int foreground, int background) const {
  int best = 0;
  int bestCost = 0;
  for (int i = 0; i < ways.count; ++i) {
    // Cost overwrites the colours it is given, so each way is priced on fresh copies.
    int f = foreground, b = background;
    const int cost = Cost(ways.ways[static_cast<std::size_t>(i)], f, b);
    if (i == 0 || cost < bestCost) {
      best = i;
      bestCost = cost;
    }
  }
  return best;
}

std::size_t SymbolPlan::WriteGap(const PlannedCell& cell, const std::vector<SymbolWays>& gapWays, Node& node) const {
  std::size_t bytes = 0;
  for (int i = cell.gapFirst; i < cell.gapFirst + cell.gapCount; ++i) {
    const SymbolWays& ways = gapWays[static_cast<std::size_t>(i)];
    // The gap takes the locally cheaper way instead of branching, so each starting state leaves it
    // in exactly one state.
    const SymbolWay& way = ways.ways[static_cast<std::size_t>(Cheapest(ways, node.foreground, node.background))];
    bytes += static_cast<std::size_t>(Cost(way, node.foreground, node.background));
  }
  return bytes;
}

void SymbolPlan::Reach(std::vector<Node>& layer, const Node& node) {
  int& at = slot_[static_cast<std::size_t>(StateOf(node.foreground, node.background))];
  if (at < 0) {
    at = static_cast<int>(layer.size());
    layer.push_back(node);
  } else if (node.cost < layer[static_cast<std::size_t>(at)].cost) {
    layer[static_cast<std::size_t>(at)] = node;
  }
}

void SymbolPlan::Choose(std::vector<PlannedCell>& cells, const std::vector<SymbolWays>& gapWays, int foreground, int background) {
  if (cells.empty()) return;
  // The layers only grow, so those past cells.size() may hold nodes of an earlier, longer frame.
  if (layers_.size() < cells.size() + 1) layers_.resize(cells.size() + 1);
  layers_[0].assign(1, Node{foreground, background, 0, -1, 0, false});
  slot_.fill(-1);
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const PlannedCell& cell = cells[k];
    const std::vector<Node>& before = layers_[k];
    std::vector<Node>& layer = layers_[k + 1];
    layer.clear();
    for (std::size_t p = 0; p < before.size(); ++p) {
      Node start = before[p];
      start.cost += static_cast<std::size_t>(cell.moveLength);
      start.writesGap = false;
      Node gapStart = before[p];
      const bool gap = cell.gapCount > 0;
      if (gap) {
        gapStart.cost += WriteGap(cell, gapWays, gapStart);
        gapStart.writesGap = true;
      }
      for (const Node* from : {&start, gap ? &gapStart : nullptr}) {
        if (from == nullptr) continue;
        for (int w = 0; w < cell.ways.count; ++w) {
          Node next = *from;
          next.cost += static_cast<std::size_t>(Cost(cell.ways.ways[static_cast<std::size_t>(w)], next.foreground, next.background));
          next.parent = static_cast<int>(p);
          next.way = w;
          Reach(layer, next);
        }
      }
    }
    // Clears just the slots this layer used; a leftover index would point into the wrong layer.
    for (const Node& node : layer) slot_[static_cast<std::size_t>(StateOf(node.foreground, node.background))] = -1;
  }
  const std::vector<Node>& last = layers_[cells.size()];
  int at = static_cast<int>(std::min_element(last.begin(), last.end(), [](const Node& a, const Node& b) { return a.cost < b.cost; }) -
                            last.begin());
  // Layer k belongs to cell k - 1; layer 0 is only the starting colours.
  for (std::size_t k = cells.size(); k > 0; --k) {
    const Node& node = layers_[k][static_cast<std::size_t>(at)];
    cells[k - 1].chosen = node.way;
    cells[k - 1].writesGap = node.writesGap;
    at = node.parent;
  }
}

}  // namespace velmo
