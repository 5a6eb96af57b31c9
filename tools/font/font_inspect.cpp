// Font file checks and text art. Record numbers are computed wide here, so a value the renderer
// would wrap shows up as the problem it is.
#include "font_inspect.h"

#include <algorithm>
#include <string>

#include "source_font.h"
#include "title_time.h"

namespace velmo_font {
namespace {

// The record that tells where code 33's data begin: 33 - 29 = 4.
constexpr long kFirstIndexRecord = 4;
constexpr long kEarliestDataStart = 6;  // after the index of code 33 alone (records 4 and 5)
// 255 - 29 + 2 = 228: code 255 starts at record 226's value, its end mark is record 227, and data
// can follow from 228.
constexpr long kLatestDataStart = kLastCode - kIndexOffset + 2;  // after the index up to 255
// Text art beyond these would be unreadable; the tool says so instead of printing it.
constexpr int kTallestShown = 8;
// In columns, so also the longest line of text art.
constexpr long kWidestShown = 256;

// The record holding where a code's data begin; the record after it holds where they end. For code
// 65 these are records 36 and 37.
long IndexRecord(int code) { return code - kIndexOffset; }

// Adds the character itself only where it is printable ASCII, so control codes and codes from 127
// up can't disturb the output.
std::string CodeName(int code) {
  std::string name = "code " + std::to_string(code);
  if (code > 32 && code < 127) name += std::string(" '") + static_cast<char>(code) + "'";
  return name;
}

// Needs columnWords of at least 1, since it divides by it; ShowFont returns before calling it
// otherwise. A code past the index is still shown, with whatever the records at its index position
// say.
void ShowGlyph(const RecordFile& file, const FontHeader& header, int code, std::ostream& out) {
  if (code <= 32) {
    out << CodeName(code) << ": moves the pen by spaceAdvance (" << header.spaceAdvance << ")\n";
    return;
  }
  const long start = file.Record(IndexRecord(code)), next = file.Record(IndexRecord(code) + 1);
  // Rounds up, so a last column with only some of its words still counts: 7 words at 2 per column
  // make 4 columns. Equal or decreasing entries make none.
  const long columns = next > start ? (next - start + header.columnWords - 1) / header.columnWords : 0;
  out << CodeName(code) << " (records " << start << " to " << next - 1 << "): " << columns << " columns\n";
  if (columns == 0) return;
  // Tests the first and last record the glyph would read. From record 32766, two columns of one
  // word end at 32767 and pass; three would need 32768.
  if (start < 1 || start + columns * header.columnWords - 1 > kHighestRecord) {
    out << "  reads record numbers outside 1 to 32767: the renderer ends with \"Bad record number\"\n";
    return;
  }
  if (columns > kWidestShown) {
    out << "  too wide to show\n";
    return;
  }
  // The words of a column are stacked from top to bottom. With columnWords 2, row 20 is in the
  // column's second word, at bit mask 0x8000 >> 4 = 0x0800.
  for (int row = 0; row < kGlyphRows * header.columnWords; ++row) {
    std::string line;
    for (long column = 0; column < columns; ++column) {
      const auto word = static_cast<std::uint16_t>(file.Record(start + column * header.columnWords + row / kGlyphRows));
      line += (word & (0x8000U >> (row % kGlyphRows))) != 0 ? '#' : '.';
    }
    out << line << '\n';
  }
}

// Checks one entry on its own; CheckGlyph compares neighbours. It is also called with highestCode
// + 1, whose entry is the end mark and is worded as such.
void CheckIndexEntry(const RecordFile& file, const FontHeader& header, int code, std::vector<std::string>& problems) {
  const long record = IndexRecord(code);
  const long value = file.Record(record);
  const std::string where = "record " + std::to_string(record) + " (where " + CodeName(code) +
                            (code > header.highestCode ? " ends the data" : " begins") + ")";
  // An entry may equal the record count plus 1, since an end lies one past the last word: in a
  // file of 300 records 301 is accepted and 302 is reported.
  if (value < header.dataStart) {
    problems.push_back(where + " is " + std::to_string(value) + ", before the glyph data (record " +
                       std::to_string(header.dataStart) + ")");
  } else if (value > file.RecordCount() + 1) {
    problems.push_back(where + " is " + std::to_string(value) + ", past the end of the file (" +
                       std::to_string(file.RecordCount()) + " records)");
  }
}

// Compares a code's entry with the next one, so it depends on the end mark for the highest code.
void CheckGlyph(const RecordFile& file, const FontHeader& header, int code, std::vector<std::string>& problems) {
  const long start = file.Record(IndexRecord(code)), next = file.Record(IndexRecord(code) + 1);
  // Equal entries are fine and mean an empty glyph. The remainder is taken only when columnWords
  // is at least 1, which avoids a division by zero; CheckShape reports the bad value.
  if (next < start) {
    problems.push_back(CodeName(code) + ": its index entries decrease (record " + std::to_string(IndexRecord(code)) +
                       " is " + std::to_string(start) + ", the next " + std::to_string(next) + ")");
  } else if (header.columnWords >= 1 && (next - start) % header.columnWords != 0) {
    problems.push_back(CodeName(code) + ": " + std::to_string(next - start) +
                       " words of data, not a multiple of columnWords (" + std::to_string(header.columnWords) + ")");
  }
}

// Checks of the file as a whole. They are independent, so one file can collect several of these
// problems.
void CheckShape(const RecordFile& file, const FontHeader& header, std::vector<std::string>& problems) {
  if (file.ByteCount() % 2 != 0) {
    problems.push_back("the file has an odd number of bytes (" + std::to_string(file.ByteCount()) +
                       "): its last record has no high byte");
  }
  if (file.RecordCount() > kHighestRecord) {
    problems.push_back("the file has " + std::to_string(file.RecordCount()) +
                       " records; those past 32767 can never be read");
  }
  if (header.columnWords < 1) {
    problems.push_back("columnWords (record 1) is " + std::to_string(header.columnWords) + "; it must be 1 or more");
  }
  if (header.dataStart < kEarliestDataStart || header.dataStart > kLatestDataStart) {
    problems.push_back("record 4 says the glyph data begin at record " + std::to_string(header.dataStart) +
                       "; after an index of codes 33 to 255 at most that is record 6 to 228");
  }
}

// velmo3's title is drawn whatever the index covers: a code of it past the index takes its entries
// from the records there, the glyph data, which may make a glyph of any length.
void CheckTitleBeyondTheIndex(const RecordFile& file, const FontHeader& header, std::vector<std::string>& problems) {
  // Characters already reported, so a letter that occurs twice in the title gives one problem.
  std::string seen;
  for (const char character : std::string(kTitleText)) {
    // Through unsigned char, so a byte above 127 can't become a negative code.
    const int code = static_cast<unsigned char>(character);
    if (code < kFirstGlyphCode || code <= header.highestCode || seen.find(character) != std::string::npos) continue;
    seen += character;
    const long record = IndexRecord(code);
    const long start = file.Record(record), next = file.Record(record + 1);
    if (next <= start) continue;  // an empty glyph, also where both entries lie past the end (zeros)
    problems.push_back(CodeName(code) + " of velmo3's title is past the index (codes 33 to " +
                       std::to_string(header.highestCode) + "), yet records " + std::to_string(record) + " and " +
                       std::to_string(record + 1) + " give it records " + std::to_string(start) + " to " +
                       std::to_string(next - 1));
  }
}

}  // namespace

// Works for malformed files too: it reports no error, and the header values are passed on as they
// stand, except that highestCode is kept within 33 to 255.
FontHeader ReadHeader(const RecordFile& file) {
  FontHeader header;
  header.columnWords = file.Record(1);
  header.spaceAdvance = file.Record(2);
  header.glyphGap = file.Record(3);
  header.dataStart = file.Record(kFirstIndexRecord);
  // The index ends just before the data, and its last record is the end mark of the highest code.
  // Data from record 99 give last record 98 and code 98 + 28 = 126. The clamp to records 5 to 227
  // keeps the callers' loops over codes bounded whatever record 4 holds.
  const long lastIndexRecord = std::clamp(header.dataStart - 1, kEarliestDataStart - 1, kLatestDataStart - 1);
  header.highestCode = static_cast<int>(lastIndexRecord + kIndexOffset - 1);
  return header;
}

std::vector<std::string> FindProblems(const RecordFile& file) {
  constexpr std::size_t kHeaderAndFirstEntryBytes = 2 * kFirstIndexRecord;
  // Returns at once, as the other checks would be judging a header that isn't there.
  if (file.ByteCount() < kHeaderAndFirstEntryBytes) {
    return {"the file has " + std::to_string(file.ByteCount()) +
            " bytes; a font needs at least the header and an index (8 bytes and more)"};
  }
  const FontHeader header = ReadHeader(file);
  std::vector<std::string> problems;
  CheckShape(file, header, problems);
  // Starts at code 34 because code 33's entry is dataStart itself, which CheckShape has judged,
  // and goes one past the highest code to include the end mark.
  for (int code = kFirstGlyphCode + 1; code <= header.highestCode + 1; ++code) CheckIndexEntry(file, header, code, problems);
  for (int code = kFirstGlyphCode; code <= header.highestCode; ++code) CheckGlyph(file, header, code, problems);
  CheckTitleBeyondTheIndex(file, header, problems);
  return problems;
}

// The header is printed first in every case, so it can be seen even when no glyph follows.
bool ShowFont(const RecordFile& file, const std::vector<int>& codes, std::ostream& out) {
  const FontHeader header = ReadHeader(file);
  out << "columnWords " << header.columnWords << ", spaceAdvance " << header.spaceAdvance << ", glyphGap "
      << header.glyphGap << "\n"
      << "index for codes 33 to " << header.highestCode << ", glyph data from record " << header.dataStart << ", "
      << file.RecordCount() << " records\n";
  // Must come before any ShowGlyph call, which divides by columnWords.
  if (header.columnWords < 1) {
    out << "columnWords below 1: no glyph can be drawn\n";
    return false;
  }
  // Still true: such glyphs can be drawn, only not usefully printed as text.
  if (header.columnWords > kTallestShown) {
    out << "glyphs " << kGlyphRows * header.columnWords << " rows tall: too tall to show\n";
    return true;
  }
  std::vector<int> shown = codes;
  if (shown.empty()) {
    for (int code = kFirstGlyphCode; code <= header.highestCode; ++code) {
      // Leaves out empty glyphs and decreasing entries. Codes that the caller names are shown even
      // when they are empty.
      if (file.Record(IndexRecord(code) + 1) > file.Record(IndexRecord(code))) shown.push_back(code);
    }
  }
  for (const int code : shown) {
    out << '\n';
    ShowGlyph(file, header, code, out);
  }
  return true;
}

}  // namespace velmo_font
