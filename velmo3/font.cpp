// The font file's open sequence, its record reads and the text renderer. Every record is read
// from the file when it is needed; the font may change between two calls, or within one.
#include "font.h"

#include <optional>

#include "files.h"
#include "graphics.h"

namespace velmo3 {

using velmo::Wrap16;
namespace {

using velmo::Int16;

constexpr int kRunRows = 16;  // rows covered by one column word
constexpr int kHighestSpaceCode = 32;
// Record c - 29 holds where the data of code c begin, record c - 28 where they end.
constexpr int kIndexOffset = 29;
// Every value of a 16-bit counter comes round again within this many steps.
constexpr int kCounterCycle = 65536;

// How often a column loop with a negative step (r = start, start + step, ... while r >= last,
// in 16-bit arithmetic that wraps) visits, or nullopt when r never drops below last.
std::optional<int> CountDownwardVisits(Int16 start, Int16 last, Int16 step) {
  Int16 r = start;
  for (int visits = 0; visits <= kCounterCycle; ++visits) {
    if (r < last) return visits;
    r = Wrap16(r + step);
  }
  return std::nullopt;
}

// What one DrawFontText call draws with: where, in which colour, from which file and header.
struct TextRun {
  Int16 x = 0;
  Int16 y = 0;
  Int16 colour = 0;
  Int16 fileNumber = 0;
  Int16 columnWords = 0;
};

// Paints the column whose words begin at record r, top run first.
void DrawColumn(const TextRun& run, Int16 r, Int16 columnX) {
  for (int k = 0; k < run.columnWords; ++k) {
    const Int16 word = ReadFontRecord(run.fileNumber, Wrap16(r + k));
    const Int16 top = Wrap16(run.y + kRunRows * k);
    velmo::DrawStyledLine(columnX, top, columnX, Wrap16(top + kRunRows - 1), run.colour, word);
  }
}

// Draws the columns of one glyph from the pen on; returns the pen after them (without the gap).
Int16 DrawGlyph(const TextRun& run, int code, Int16 penOffset) {
  const Int16 start = ReadFontRecord(run.fileNumber, Wrap16(code - kIndexOffset));
  const Int16 next = ReadFontRecord(run.fileNumber, Wrap16(code - kIndexOffset + 1));
  const Int16 last = Wrap16(next - 1);
  const Int16 step = run.columnWords;
  if (step < 0) {
    // No word is read in such a column, so the visits only move the pen.
    return Wrap16(penOffset + CountDownwardVisits(start, last, step).value_or(0));
  }
  if (step == 0) return penOffset;  // the loop would never advance: no columns
  // An r that wraps past 32767 turns negative and its first read ends the program ("Bad record
  // number"), so this loop ends after at most 32768 visits.
  for (Int16 r = start; r <= last; r = Wrap16(r + step)) {
    DrawColumn(run, r, Wrap16(run.x + penOffset));
    penOffset = Wrap16(penOffset + 1);
  }
  return penOffset;
}

}  // namespace

void OpenFontFile(const std::string& name, const Int16& fileNumber) { velmo::OpenFile(name, fileNumber); }

Int16 ReadFontRecord(const Int16& fileNumber, const Int16& recordNumber) {
  return velmo::ReadRecord(fileNumber, recordNumber);
}

void DrawFontText(const std::string& text, const Int16& x, const Int16& y, const Int16& colour,
                  const Int16& fileNumber) {
  const TextRun run{x, y, colour, fileNumber, ReadFontRecord(fileNumber, 1)};
  const Int16 spaceAdvance = ReadFontRecord(fileNumber, 2);
  const Int16 glyphGap = ReadFontRecord(fileNumber, 3);
  Int16 penOffset = 0;
  for (const char character : text) {
    const int code = static_cast<unsigned char>(character);
    if (code <= kHighestSpaceCode) {
      penOffset = Wrap16(penOffset + spaceAdvance);
      continue;
    }
    penOffset = DrawGlyph(run, code, penOffset);
    penOffset = Wrap16(penOffset + glyphGap);
  }
}

}  // namespace velmo3
