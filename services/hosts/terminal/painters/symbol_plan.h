// Which way round each changed symbol cell is written, chosen over the whole frame: a cell of two
// colours shows the same as its symbol with ink and ground as they are or as the inverse symbol
// with the two colours swapped, and which of the two costs fewer colour changes depends on the
// cells written after it. The plan is the cheapest path over the terminal's colours, cell by
// cell, where between two cells of a row the cursor moves or the unchanged cells between them
// are written again (each the cheaper way from the colours then current).
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace velmo {

// A way of writing a cell: the colours it needs (-1: either) and its symbol's pattern.
struct SymbolWay {
  int foreground = -1;
  int background = -1;
  unsigned pattern = 0;
  int glyphLength = 0;  // the symbol's bytes
};

struct SymbolWays {
  std::array<SymbolWay, 2> ways;
  int count = 1;
};

// A cell to write, in the order written.
struct PlannedCell {
  SymbolWays ways;
  int moveLength = 0;   // the bytes of the shortest cursor move to it
  int gapFirst = 0;     // the unchanged cells before it that may be written instead of the move:
  int gapCount = 0;     // gapWays[gapFirst .. gapFirst + gapCount)
  int chosen = 0;       // the plan: which way, and whether the gap is written
  bool writesGap = false;
};

class SymbolPlan {
 public:
  // The SGR parameters' lengths of each palette colour as fore- and background.
  void SetColourLengths(const std::array<int, 16>& foreground, const std::array<int, 16>& background);
  // Sets `chosen` and `writesGap` of each cell for the fewest bytes from the terminal's colours
  // (foreground, background; -1 unknown).
  void Choose(std::vector<PlannedCell>& cells, const std::vector<SymbolWays>& gapWays, int foreground, int background);
  // The cheaper way of `ways` from the colours (foreground, background), the first on a tie.
  [[nodiscard]] int Cheapest(const SymbolWays& ways, int foreground, int background) const;
  // The bytes of writing `way` from the colours (foreground, background), which it then leaves
  // in `foreground` and `background`.
  int Cost(const SymbolWay& way, int& foreground, int& background) const;

 private:
  struct Node {
    int foreground = -1;
    int background = -1;
    std::size_t cost = 0;
    int parent = -1;  // in the layer before
    int way = 0;
    bool writesGap = false;
  };
  void Reach(std::vector<Node>& layer, const Node& node);
  // The gap written the cheaper way cell by cell from `node`'s colours: its bytes, and the colours
  // it leaves in `node`.
  std::size_t WriteGap(const PlannedCell& cell, const std::vector<SymbolWays>& gapWays, Node& node) const;

  std::array<int, 16> foregroundLength_{};
  std::array<int, 16> backgroundLength_{};
  std::vector<std::vector<Node>> layers_;
  std::array<int, 17 * 17> slot_{};  // per colour state: its node in the layer being made, -1 none
};

}  // namespace velmo
