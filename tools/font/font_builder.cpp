// Font file layout: records 1-3 the header, record c - 29 where code c's data begin (record
// c - 28 is where they end), then the glyph data in code order.
#include "font_builder.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "font_tool_error.h"
#include "record_file.h"

namespace velmo_font {
namespace {

std::int16_t ColumnWord(const GlyphBitmap& glyph, int column) {
  unsigned word = 0;
  for (int row = 0; row < kGlyphRows; ++row) {
    if (glyph.Inked(column, row)) word |= 0x8000U >> row;
  }
  return static_cast<std::int16_t>(word);
}

// A value for a record of the file; one that the format cannot hold is an error, never cut short.
std::int16_t Record(long value, const std::string& field) {
  if (value < INT16_MIN || value > INT16_MAX) {
    throw ToolError(field + " would be " + std::to_string(value) + ", beyond a font file's records (" +
                    std::to_string(INT16_MIN) + " to " + std::to_string(INT16_MAX) + ")");
  }
  return static_cast<std::int16_t>(value);
}

}  // namespace

FontMetrics DefaultMetrics(const SourceFont& font) {
  return {static_cast<int>(std::max(1L, (static_cast<long>(font.cellWidth) + 1) / 2)), 1};
}

int HighestCode(const SourceFont& font) {
  const bool beyondAscii = !font.glyphs.empty() && font.glyphs.rbegin()->first > kLastAsciiCode;
  return beyondAscii ? kLastCode : kLastAsciiCode;
}

std::vector<std::int16_t> TrimmedColumns(const GlyphBitmap& glyph) {
  std::vector<std::int16_t> columns;
  for (int column = 0; column < glyph.width; ++column) columns.push_back(ColumnWord(glyph, column));
  const auto inked = [](std::int16_t word) { return word != 0; };
  const auto first = std::find_if(columns.begin(), columns.end(), inked);
  if (first == columns.end()) return {};
  const auto last = std::find_if(columns.rbegin(), columns.rend(), inked).base();
  return {first, last};
}

std::vector<std::int16_t> BuildFontRecords(const SourceFont& font, const FontMetrics& metrics) {
  const int highestCode = HighestCode(font);
  // Index records 4 to highestCode - 28 (the end mark of the highest code); every entry,
  // the end mark too, must be a record number the renderer can hold.
  const int firstDataRecord = highestCode - kIndexOffset + 2;
  std::vector<std::int16_t> records = {1, Record(metrics.spaceAdvance, "spaceAdvance (record 2)"),
                                       Record(metrics.glyphGap, "glyphGap (record 3)")};
  records.resize(static_cast<std::size_t>(firstDataRecord - 1), 0);
  std::vector<std::int16_t> data;
  for (int code = kFirstGlyphCode; code <= highestCode + 1; ++code) {
    const long start = firstDataRecord + static_cast<long>(data.size());
    if (start > kHighestRecord) throw ToolError("the glyphs need more than " + std::to_string(kHighestRecord) + " records");
    records[static_cast<std::size_t>(code - kIndexOffset - 1)] = static_cast<std::int16_t>(start);
    if (code > highestCode) break;
    const auto glyph = font.glyphs.find(code);
    if (glyph == font.glyphs.end()) continue;
    const auto columns = TrimmedColumns(glyph->second);
    data.insert(data.end(), columns.begin(), columns.end());
  }
  records.insert(records.end(), data.begin(), data.end());
  return records;
}

}  // namespace velmo_font
