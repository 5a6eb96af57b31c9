// Turns a source font into the records of a font file: one word per glyph column (columnWords
// 1), each glyph trimmed to its inked columns, the index covering codes 33 to 126 or to 255.
#pragma once

#include <cstdint>
#include <vector>

#include "source_font.h"

namespace velmo_font {

struct FontMetrics {
  int spaceAdvance = 0;  // pixels the pen moves for codes 0 to 32
  int glyphGap = 0;      // pixels between two glyphs
};

// Half the source's cell width for a space, one pixel between glyphs.
FontMetrics DefaultMetrics(const SourceFont& font);
// 255 when the source has any glyph above 126, else 126.
int HighestCode(const SourceFont& font);
// The column words of `glyph` from its first inked column to its last; none for a blank one.
std::vector<std::int16_t> TrimmedColumns(const GlyphBitmap& glyph);
// The whole file; codes without a glyph get an empty range. Too much data is a ToolError.
std::vector<std::int16_t> BuildFontRecords(const SourceFont& font, const FontMetrics& metrics);

}  // namespace velmo_font
