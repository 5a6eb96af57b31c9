// Rows first, then the runs of each row.
#include "hosts/terminal/printed_text/text_layout.h"

#include <algorithm>

namespace velmo {
namespace {

struct Run {
  std::size_t first = 0;  // index into the characters
  std::size_t end = 0;
  int column = 0;         // where it goes
};

// The terminal row of each text row that holds characters, by its middle's place in the block,
// then pushed down to keep the rows apart and pulled up to stay in the block.
std::vector<int> PlaceRows(const std::vector<int>& textRows, int rowCount, const CellBlock& block) {
  std::vector<int> rows(textRows.size());
  const int bottom = block.top + block.rows - 1;
  for (std::size_t i = 0; i < textRows.size(); ++i) {
    rows[i] = block.top + static_cast<int>((2L * textRows[i] + 1) * block.rows / (2L * rowCount));
    if (i > 0) rows[i] = std::max(rows[i], rows[i - 1] + 1);
  }
  for (std::size_t i = rows.size(); i-- > 0;) {
    rows[i] = std::min(rows[i], i + 1 < rows.size() ? rows[i + 1] - 1 : bottom);
    rows[i] = std::max(rows[i], block.top);
  }
  return rows;
}

// The runs of one row's characters: each from its place in the block, after the run before it
// with a cell between, and the last ones pushed left so that they end inside the terminal.
void PlaceRuns(std::vector<Run>& runs, const std::vector<PrintedCharacter>& characters, int textColumns,
               const CellBlock& block, int terminalColumns) {
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const int start = characters[runs[i].first].column;
    runs[i].column = block.left + static_cast<int>(static_cast<long>(start) * block.columns / textColumns);
    if (i > 0) runs[i].column = std::max(runs[i].column, runs[i - 1].column + static_cast<int>(runs[i - 1].end - runs[i - 1].first) + 1);
  }
  int limit = terminalColumns;
  for (std::size_t i = runs.size(); i-- > 0;) {
    const int length = static_cast<int>(runs[i].end - runs[i].first);
    runs[i].column = std::max(0, std::min(runs[i].column, limit - length));
    limit = runs[i].column - 1;
  }
}

}  // namespace

std::vector<PlacedCharacter> PlaceText(const std::vector<PrintedCharacter>& characters, int textRows, int textColumns,
                                       const CellBlock& block, int terminalColumns) {
  std::vector<int> rowsWithText;
  for (const PrintedCharacter& character : characters) {
    if (rowsWithText.empty() || rowsWithText.back() != character.row) rowsWithText.push_back(character.row);
  }
  const std::vector<int> rows = PlaceRows(rowsWithText, textRows, block);
  std::vector<PlacedCharacter> placed;
  placed.reserve(characters.size());
  std::size_t at = 0;
  for (std::size_t r = 0; r < rowsWithText.size(); ++r) {
    std::vector<Run> runs;
    for (; at < characters.size() && characters[at].row == rowsWithText[r]; ++at) {
      if (runs.empty() || characters[at].column != characters[at - 1].column + 1) runs.push_back(Run{at, at, 0});
      runs.back().end = at + 1;
    }
    PlaceRuns(runs, characters, textColumns, block, terminalColumns);
    for (const Run& run : runs) {
      for (std::size_t i = run.first; i < run.end; ++i) {
        const int column = run.column + static_cast<int>(i - run.first);
        if (column >= terminalColumns) break;
        placed.push_back(PlacedCharacter{rows[r], column, characters[i].character, characters[i].colour});
      }
    }
  }
  return placed;
}

}  // namespace velmo
