// Reading a font file back: what its header and index say, what is malformed about it, and its
// glyphs as text art, all as the renderer would read them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "record_file.h"

namespace velmo_font {

struct FontHeader {
  int columnWords = 0;
  int spaceAdvance = 0;
  int glyphGap = 0;
  long dataStart = 0;   // record 4: where code 33 begins, so where the index ends
  int highestCode = 0;  // the last code the index covers, 33 to 255
};

FontHeader ReadHeader(const RecordFile& file);
// One line per problem; none for a well-formed font.
std::vector<std::string> FindProblems(const RecordFile& file);
// The header, then each of `codes` (every code with data when empty) as rows of '#' and '.'.
// False when the glyphs cannot be drawn at all (columnWords below 1).
bool ShowFont(const RecordFile& file, const std::vector<int>& codes, std::ostream& out);

}  // namespace velmo_font
