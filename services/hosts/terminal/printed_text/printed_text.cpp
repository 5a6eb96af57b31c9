// A printed cell counts as text only while its pixels are exactly its glyph: a character that was
// drawn over since stays a picture, whatever the cells remember.
#include "hosts/terminal/printed_text/printed_text.h"

#include <algorithm>
#include <cstring>

#include "display/fonts.h"
#include "display/modes.h"
#include "display/visible_picture.h"

namespace velmo {
namespace {

// Splits a graphics picture into the characters that are still intact and the pixels that remain.
// Update() copies changed pixel rows into its own buffer, tests each text cell with
// ShowsItsGlyph(), then lists the matching cells and blacks them out in the buffer. The tests read
// the source picture, not the buffer, so a cell blanked earlier is still recognised. Buffer and
// flags carry over between updates, so `changes` must cover everything since the previous one.
constexpr int kGlyphWidth = 8;

// The top bit of a glyph row is the leftmost pixel: bits 0x18 in colour 15 need the pixels 0 0 0
// 15 15 0 0 0. One differing pixel rejects the cell, and the attribute's background bits play no
// part.
bool ShowsItsGlyph(const VisiblePicture& picture, int row, int column, const TextCell& cell) {
  const ModeInfo& mode = picture.Mode();
  const std::span<const std::uint8_t> glyph = GlyphRows(mode.font, cell.character);
  const std::uint8_t colour = cell.attribute & 0x0F;
  const std::uint8_t* pixels = picture.Image().pixels.data();
  for (int glyphRow = 0; glyphRow < mode.cellHeight; ++glyphRow) {
    const std::uint8_t* line = pixels + static_cast<std::size_t>((row * mode.cellHeight + glyphRow) * mode.width + column * kGlyphWidth);
    const std::uint8_t bits = glyph[static_cast<std::size_t>(glyphRow)];
    for (int bit = 0; bit < kGlyphWidth; ++bit) {
      if (line[bit] != ((bits & (0x80 >> bit)) != 0 ? colour : 0)) return false;
    }
  }
  return true;
}

}  // namespace

// `end` is exclusive. The copy also brings back the glyph pixels of text in these rows, so the
// blanking in Update() has to come after it.
void PrintedText::CopyRows(const VisiblePicture& picture, int first, int end, std::vector<bool>& changedRows) {
  const int width = picture.Mode().width;
  std::memcpy(pixels_.data() + static_cast<std::size_t>(first * width),
              picture.Image().pixels.data() + static_cast<std::size_t>(first * width),
              static_cast<std::size_t>((end - first) * width));
  std::fill(changedRows.begin() + first, changedRows.begin() + end, true);
}

void PrintedText::Update(const VisiblePicture& picture, const PictureChanges& changes, std::vector<bool>& changedRows) {
  const ModeInfo& mode = picture.Mode();
  const auto size = static_cast<std::size_t>(mode.width) * static_cast<std::size_t>(mode.height);
  const std::vector<TextCell>& cells = picture.Cells();
  changedRows.assign(static_cast<std::size_t>(mode.height), false);
  if (changes.everything || pixels_.size() != size || shownAsText_.size() != cells.size()) {
    pixels_.resize(size);
    shownAsText_.assign(cells.size(), false);
    CopyRows(picture, 0, mode.height, changedRows);
  } else {
    for (const RowSpan& span : changes.pixelRows) CopyRows(picture, span.first, std::min(span.end, mode.height), changedRows);
  }
  // First what is text now, giving back their pixels to cells that stopped being text; then the
  // text taken out, after every copy.
  for (int row = 0; row < mode.textRows; ++row) {
    for (int column = 0; column < mode.textColumns; ++column) {
      const auto index = static_cast<std::size_t>(row * mode.textColumns + column);
      const TextCell& cell = cells[index];
      // A space with attribute 0 is left to the picture; a space with another attribute counts as
      // text while its cell is all black.
      const bool text = !(cell.character == ' ' && cell.attribute == 0) && ShowsItsGlyph(picture, row, column, cell);
      // Whether the cell became text or stopped being text, its pixels in the buffer change, so
      // its text row is copied and flagged: with cells 8 pixels high, text row 2 means pixel rows
      // 16 to 23.
      if (text != shownAsText_[index]) CopyRows(picture, row * mode.cellHeight, (row + 1) * mode.cellHeight, changedRows);
      shownAsText_[index] = text;
    }
  }
  characters_.clear();
  for (int row = 0; row < mode.textRows; ++row) {
    for (int column = 0; column < mode.textColumns; ++column) {
      const auto index = static_cast<std::size_t>(row * mode.textColumns + column);
      if (!shownAsText_[index]) continue;
      const TextCell& cell = cells[index];
      // Characters are added row by row and left to right, the order PlaceText() relies on to find
      // rows and runs.
      characters_.push_back(PrintedCharacter{row, column, cell.character, static_cast<std::uint8_t>(cell.attribute & 0x0F)});
      for (int y = row * mode.cellHeight; y < (row + 1) * mode.cellHeight; ++y) {
        std::memset(pixels_.data() + static_cast<std::size_t>(y * mode.width + column * kGlyphWidth), 0, kGlyphWidth);
      }
    }
  }
}

}  // namespace velmo
