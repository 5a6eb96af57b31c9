// The fewest bytes of the printed text over a graphics picture.
#include "floors/printed_text_floor.h"

#include <algorithm>

#include "display/cp437.h"
#include "floors/fewest_moves.h"

namespace velmo::bench {

// Prices an update of printed characters by comparing the new set with the one kept from the call
// before. Next first blanks the characters that are gone, then walks the new ones in reading
// order, tracking the cursor and colour that the counted bytes would leave. Write prices one
// character and updates the colour passed to it, so its calls must follow the order of output.
std::size_t PrintedTextFloor::Write(const PlacedCharacter& character, const std::array<Rgb, 16>& palette, int& colour) const {
  const char32_t code = character.character == 0 ? U' ' : Cp437ToUnicode(character.character);
  std::size_t bytes = code < 0x80 ? 1 : code < 0x800 ? 2 : 3;
  if (character.colour != colour) {
    bytes += 3 + ColourParameters(depth_, character.colour, palette[character.colour], false).size();
    if (colour < 0) bytes += 1 + ColourParameters(depth_, 0, palette[0], true).size();  // the black ground too
    colour = character.colour;
  }
  return bytes;
}

std::size_t PrintedTextFloor::Next(const std::vector<PlacedCharacter>& placed, const std::array<Rgb, 16>& palette,
                                   const CellBlock& block) {
  Cells now;
  // A later character for the same cell replaces an earlier one, and the map's order is the
  // reading order.
  for (const PlacedCharacter& character : placed) now[{character.row, character.column}] = character;
  std::size_t bytes = 0;
  int row = -1, column = -1, colour = -1;
  const auto inside = [&block](int r, int c) {
    return r >= block.top && r < block.top + block.rows && c >= block.left && c < block.left + block.columns;
  };
  for (const auto& [place, character] : shown_) {
    if (now.count(place) != 0 || inside(place.first, place.second)) continue;
    bytes += FewestMoveBytes(row, column, place.first, place.second) + 4 + 1;
    row = place.first;
    column = place.second + 1 < terminalColumns_ ? place.second + 1 : -1;
    // The reset drops the colour, so the next Write pays for foreground and ground again.
    colour = -1;
  }
  for (const auto& [place, character] : now) {
    const auto was = shown_.find(place);
    if (was != shown_.end() && was->second == character) continue;
    std::size_t reach = FewestMoveBytes(row, column, place.first, place.second);
    int colourAfterReach = colour;
    if (row == place.first && column >= 0 && column < place.second) {
      std::size_t again = 0;
      int gapColour = colour;
      bool whole = true;
      // A cell without a printed character cannot be written again as text, so one such cell, or a
      // changed one, rules out this way.
      for (int c = column; c < place.second && whole; ++c) {
        const auto gapNow = now.find({row, c});
        const auto gapWas = shown_.find({row, c});
        whole = gapNow != now.end() && gapWas != shown_.end() && gapWas->second == gapNow->second;
        if (whole) again += Write(gapNow->second, palette, gapColour);
      }
      if (whole && again < reach) {
        // Two gap characters in the current colour cost 2 bytes against 4 for CUF 2. The colour
        // they end in must carry over to the character itself.
        reach = again;
        colourAfterReach = gapColour;
      }
    }
    colour = colourAfterReach;
    bytes += reach + Write(character, palette, colour);
    row = place.first;
    // With 80 columns, a character in column 79 leaves the column unknown, so no gap is rewritten
    // from there.
    column = place.second + 1 < terminalColumns_ ? place.second + 1 : -1;
  }
  shown_ = std::move(now);
  return bytes;
}

}  // namespace velmo::bench
