// A bitmap font to make a font file from: a glyph of 16 rows for each character code it has,
// read from the display's own 8x16 font, a BDF file or a PSF file (v1 or v2, gzip or not).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velmo_font {

inline constexpr int kGlyphRows = 16;
// Codes from here on are glyphs; codes below move the pen by the space advance.
inline constexpr int kFirstGlyphCode = 33;
inline constexpr int kLastAsciiCode = 126;
inline constexpr int kLastCode = 255;

struct GlyphBitmap {
  int width = 0;
  std::vector<std::uint8_t> pixels;  // kGlyphRows rows of `width`, 1 for ink

  explicit GlyphBitmap(int columns = 0)
      : width(columns), pixels(static_cast<std::size_t>(columns) * kGlyphRows, 0) {}
  [[nodiscard]] bool Inked(int column, int row) const {
    return pixels[static_cast<std::size_t>(row * width + column)] != 0;
  }
  void Ink(int column, int row) { pixels[static_cast<std::size_t>(row * width + column)] = 1; }
};

struct SourceFont {
  int cellWidth = 0;  // the source's usual advance, which the space advance derives from
  std::map<int, GlyphBitmap> glyphs;  // by character code (code page 437 for codes above 127)
  std::vector<std::string> notes;     // what the reader had to leave out, for the user
};

// The display's own 8x16 font, codes 33 to 255.
SourceFont BuiltinFont();
// A BDF or PSF file, told apart by its contents. Its glyphs are looked up by Unicode character
// (code page 437 for codes above 127), or by position when a PSF file has no Unicode table.
SourceFont LoadSourceFont(const std::string& path);

SourceFont ParseBdf(const std::string& text, const std::string& name);
SourceFont ParsePsf(const std::vector<std::uint8_t>& bytes, const std::string& name);

// The Unicode character that a code stands for: ASCII, and code page 437 above 127.
char32_t CodeCharacter(int code);

}  // namespace velmo_font
