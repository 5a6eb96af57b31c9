// velmo3's bitmap font: a file of signed 16-bit records (header, index by character code, glyph
// columns of 16-pixel runs), opened by number and read record by record as text is drawn.
#pragma once

#include <string>

#include "basic_types.h"

namespace velmo3 {

// Opens `name` for access by 2-byte record and binds it to `fileNumber` with the services' file
// open (OpenFile): a missing file is created empty first, the font itself is never written.
void OpenFontFile(const std::string& name, const velmo::Int16& fileNumber);

// Record `recordNumber` (from 1) of the file bound to `fileNumber`, low byte first; bytes past
// the end of the file read as 0. Below 1: "Bad record number"; a number not open: "Bad file
// name or number". Read from the file at every call, nothing cached.
velmo::Int16 ReadFontRecord(const velmo::Int16& fileNumber, const velmo::Int16& recordNumber);

// Draws `text` with its first column's top pixel at (x, y), set bits in `colour`, clear bits
// leaving the screen as it is. Reads the header, then per glyph its two index entries and its
// words column by column, painting each 16-pixel run with one DrawStyledLine. A column loop that
// could never end (a step of 0 or less that never passes its end) draws no columns.
void DrawFontText(const std::string& text, const velmo::Int16& x, const velmo::Int16& y,
                  const velmo::Int16& colour, const velmo::Int16& fileNumber);

}  // namespace velmo3
