// Text over the picture, cell by cell.
#include "hosts/terminal/printed_text/text_overlay.h"

#include "display/cp437.h"
#include "display/utf8.h"
#include "hosts/terminal/painters/cursor_moves.h"

namespace velmo {
namespace {

constexpr int kGround = 0;  // a printed character's cell is black around the glyph

bool Inside(const CellBlock& block, int row, int column) {
  return row >= block.top && row < block.top + block.rows && column >= block.left && column < block.left + block.columns;
}

}  // namespace

void TerminalTextOverlay::MarkCovered(const std::vector<PlacedCharacter>& placed, const CellBlock& block,
                                      std::vector<bool>& covered) {
  covered.assign(static_cast<std::size_t>(block.rows) * static_cast<std::size_t>(block.columns), false);
  for (const PlacedCharacter& character : placed) {
    if (!Inside(block, character.row, character.column)) continue;
    covered[static_cast<std::size_t>((character.row - block.top) * block.columns + character.column - block.left)] = true;
  }
}

// The changed characters in reading order, each reached by the shortest move from the last or by
// writing again the unchanged characters between them on the row where that is shorter; the
// colours set only where they change (the terminal's are unknown at the start: the picture's
// painter wrote before).
bool TerminalTextOverlay::Paint(const std::vector<PlacedCharacter>& placed, const std::array<Rgb, 16>& palette,
                                const CellBlock& block, int terminalColumns, std::string& out) {
  // After the terminal's last column the cursor waits to wrap: its column unknown.
  const auto after = [terminalColumns](int row, int column) { return CursorSpot{row, column + 1 < terminalColumns ? column + 1 : -1}; };
  const std::size_t start = out.size();
  std::map<std::pair<int, int>, PlacedCharacter> now;
  for (const PlacedCharacter& character : placed) now[{character.row, character.column}] = character;
  CursorSpot cursor;
  int colour = -1;  // the foreground set, on the black ground; -1 unknown (and the ground too)
  for (const auto& [place, character] : drawn_) {
    if (now.count(place) != 0 || Inside(block, place.first, place.second)) continue;
    AppendCursorMove(cursor, CursorSpot{place.first, place.second}, out);
    out += "[0m ";
    cursor = CursorSpot{place.first, place.second + 1};
    colour = -1;
  }
  const auto write = [&](const PlacedCharacter& character) {
    if (character.colour != colour) {
      out += "[";
      out += ColourParameters(depth_, character.colour, palette[character.colour], false);
      if (colour < 0) out += ";" + ColourParameters(depth_, kGround, palette[kGround], true);
      out += 'm';
      colour = character.colour;
    }
    AppendUtf8(out, character.character == 0 ? U' ' : Cp437ToUnicode(character.character));
  };
  for (auto at = now.begin(); at != now.end(); ++at) {
    const auto& [place, character] = *at;
    const auto drawn = drawn_.find(place);
    if (drawn != drawn_.end() && drawn->second == character) continue;
    const CursorSpot to{place.first, place.second};
    if (!RewritesGap(now, cursor, to, colour, CursorMoveLength(cursor, to))) {
      AppendCursorMove(cursor, to, out);
    } else {
      for (int column = cursor.column; column < to.column; ++column) write(now.at({to.row, column}));
    }
    write(character);
    cursor = after(to.row, to.column);
  }
  drawn_ = std::move(now);
  return out.size() != start;
}

// Whether the cells from the cursor up to `to` on its row are all characters shown already in
// the colour set, in fewer bytes than the move.
bool TerminalTextOverlay::RewritesGap(const std::map<std::pair<int, int>, PlacedCharacter>& now, CursorSpot cursor, CursorSpot to,
                                      int colour, int moveLength) const {
  if (cursor.row != to.row || cursor.column < 0 || cursor.column >= to.column || to.column - cursor.column >= moveLength) {
    return false;
  }
  int bytes = 0;
  for (int column = cursor.column; column < to.column; ++column) {
    const auto shown = now.find({to.row, column});
    const auto drawn = drawn_.find({to.row, column});
    if (shown == now.end() || drawn == drawn_.end() || !(drawn->second == shown->second) || shown->second.colour != colour) {
      return false;
    }
    const char32_t code = shown->second.character == 0 ? U' ' : Cp437ToUnicode(shown->second.character);
    bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : 3;
  }
  return bytes < moveLength;
}

}  // namespace velmo
