// The display's own 8x16 character font as a source font.
#include "display/cp437.h"
#include "display/fonts.h"
#include "source_font.h"

namespace velmo_font {

// The character a font file code stands for. ParseBdf's reader uses it to find a glyph by Unicode,
// so 65 looks up U+0041.
char32_t CodeCharacter(int code) {
  if (code < 128) return static_cast<char32_t>(code);
  return velmo::Cp437ToUnicode(static_cast<std::uint8_t>(code));
}

SourceFont BuiltinFont() {
  constexpr int kCellWidth = 8;
  SourceFont font;
  font.cellWidth = kCellWidth;
  for (int code = kFirstGlyphCode; code <= kLastCode; ++code) {
    const auto rows = velmo::GlyphRows(velmo::CellFont::k8x16, static_cast<std::uint8_t>(code));
    GlyphBitmap glyph(kCellWidth);
    for (int row = 0; row < kGlyphRows; ++row) {
      for (int column = 0; column < kCellWidth; ++column) {
        // The highest bit is the leftmost pixel: a row byte of 0x81 inks columns 0 and 7.
        if (rows[static_cast<std::size_t>(row)] & (0x80U >> column)) glyph.Ink(column, row);
      }
    }
    font.glyphs.emplace(code, std::move(glyph));
  }
  return font;
}

}  // namespace velmo_font
