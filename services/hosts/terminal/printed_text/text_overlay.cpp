// Text over the picture, cell by cell.
#include "hosts/terminal/printed_text/text_overlay.h"

#include "display/cp437.h"
#include "display/utf8.h"

namespace velmo {
namespace {

// Keeps a map of the characters last written over the picture and sends only what differs from it.
// Paint() first blanks abandoned cells outside the block, then writes new or changed characters,
// and at the end keeps the new map for the next comparison. MarkCovered() is separate and
// stateless: it turns the same placement into per-cell flags for the block.
constexpr int kGround = 0;  // a printed character's cell is black around the glyph

bool Inside(const CellBlock& block, int row, int column) {
  return row >= block.top && row < block.top + block.rows && column >= block.left && column < block.left + block.columns;
}

void MoveTo(int row, int column, std::string& out) {
  out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

// Characters placed outside the block are skipped, as they have no flag. With the block at row 2,
// column 10 and 40 columns wide, a character at row 3, column 12 sets flag 42.
void TerminalTextOverlay::MarkCovered(const std::vector<PlacedCharacter>& placed, const CellBlock& block,
                                      std::vector<bool>& covered) {
  covered.assign(static_cast<std::size_t>(block.rows) * static_cast<std::size_t>(block.columns), false);
  for (const PlacedCharacter& character : placed) {
    if (!Inside(block, character.row, character.column)) continue;
    covered[static_cast<std::size_t>((character.row - block.top) * block.columns + character.column - block.left)] = true;
  }
}

bool TerminalTextOverlay::Paint(const std::vector<PlacedCharacter>& placed, const std::array<Rgb, 16>& palette,
                                const CellBlock& block, std::string& out) {
  const std::size_t start = out.size();
  std::map<std::pair<int, int>, PlacedCharacter> now;
  // The map sorts by row, then column, so neighbours follow each other and need no cursor move
  // between them. If two characters share a cell, the later one wins.
  for (const PlacedCharacter& character : placed) now[{character.row, character.column}] = character;
  for (const auto& [place, character] : drawn_) {
    if (now.count(place) != 0 || Inside(block, place.first, place.second)) continue;
    MoveTo(place.first, place.second, out);
    out += "\x1b[0m ";
  }
  // Starts unknown on each paint, as the blanking above resets the terminal's colours.
  int colour = -1;
  std::pair<int, int> next{-1, -1};  // where the cursor stands after the last character
  for (const auto& [place, character] : now) {
    const auto drawn = drawn_.find(place);
    if (drawn != drawn_.end() && drawn->second == character) continue;
    if (place != next) MoveTo(place.first, place.second, out);
    if (character.colour != colour) {
      colour = character.colour;
      out += "\x1b[0;" + ColourParameters(depth_, colour, palette[static_cast<std::size_t>(colour)], false) + ";" +
             ColourParameters(depth_, kGround, palette[kGround], true) + "m";
    }
    AppendUtf8(out, character.character == 0 ? U' ' : Cp437ToUnicode(character.character));
    next = {place.first, place.second + 1};
  }
  drawn_ = std::move(now);
  return out.size() != start;
}

}  // namespace velmo
