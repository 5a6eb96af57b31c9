// The characters a program printed in a graphics mode that the picture still shows as printed
// (their glyph's pixels are all there, in the character's colour on black), and the picture
// with those characters taken out, so that the terminal can show them as its own characters and
// everything drawn as pixels as a picture.
#pragma once

#include <cstdint>
#include <vector>

namespace velmo {

class VisiblePicture;
struct PictureChanges;

struct PrintedCharacter {
  int row = 0;     // text cell, from 0
  int column = 0;
  std::uint8_t character = ' ';
  std::uint8_t colour = 0;
  friend bool operator==(const PrintedCharacter&, const PrintedCharacter&) = default;
};

class PrintedText {
 public:
  // Brings both up to `picture`, of which `changes` changed since the last update; marks in
  // `changedRows` (one flag per pixel row) the rows of Pixels() that changed.
  void Update(const VisiblePicture& picture, const PictureChanges& changes, std::vector<bool>& changedRows);

  // Row after row.
  [[nodiscard]] const std::vector<PrintedCharacter>& Characters() const { return characters_; }
  // The picture's pixels with each printed character's cell in its background, black.
  [[nodiscard]] const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

 private:
  void CopyRows(const VisiblePicture& picture, int first, int end, std::vector<bool>& changedRows);

  std::vector<std::uint8_t> pixels_;
  std::vector<bool> shownAsText_;  // per text cell, at the last update
  std::vector<PrintedCharacter> characters_;
};

}  // namespace velmo
