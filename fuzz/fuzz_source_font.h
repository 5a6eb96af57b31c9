// What the source font fuzz targets share: a source font read from arbitrary bytes must either be
// refused with the tool's own error or give a font file the format holds.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "font_builder.h"
#include "font_tool_error.h"
#include "record_file.h"
#include "source_font.h"

namespace velmo_font {

inline void CheckHolds(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

// Reads with `parse`, then builds the font file's records as `velmo-font make` would.
template <typename Parse>
void ReadAndBuild(Parse parse) {
  try {
    const SourceFont font = parse();
    for (const auto& [code, glyph] : font.glyphs) {
      CheckHolds(code >= kFirstGlyphCode && code <= kLastCode, "a glyph for a code that is no glyph code");
      CheckHolds(glyph.pixels.size() == static_cast<std::size_t>(glyph.width) * kGlyphRows, "a glyph of the wrong size");
    }
    const std::vector<std::int16_t> records = BuildFontRecords(font, DefaultMetrics(font));
    CheckHolds(records.size() >= 4 && records[0] == 1, "a font file without its header");
    CheckHolds(records.size() <= static_cast<std::size_t>(kHighestRecord), "records past the last readable one");
    (void)EncodeRecords(records);
  } catch (const ToolError&) {
    // A refused font is a normal outcome.
  }
}

}  // namespace velmo_font
