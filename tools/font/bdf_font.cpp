// Reads a BDF bitmap font: its glyphs placed on 16 rows by the font's ascent and descent,
// centred when the font is shorter. Ink above or below the 16 rows is left out with a note.
// Every size and offset must fit a font file's signed 16-bit records, so no sum of a few of them
// can overflow and no advance is cut short when it is written.
#include <charconv>
#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <sstream>

#include "font_tool_error.h"
#include "source_font.h"
#include "quoting.h"

namespace velmo_font {

using velmo::Quoted;
namespace {

// Limits a glyph's BBX width and height; at 256 pixels a bitmap row needs 64 hex digits.
// FONTBOUNDINGBOX is held only to the record range.
constexpr int kLargestBox = 256;
constexpr int kSmallestRecordValue = -32768;
constexpr int kLargestRecordValue = 32767;

struct BdfGlyph {
  // Empty until an ENCODING line is read; a glyph that ends without one, or with a negative one,
  // is not kept.
  std::optional<long> encoding;
  std::optional<int> advance;  // DWIDTH
  // offsetY is the box's bottom edge measured up from the baseline, so it is negative for a glyph
  // that descends.
  int width = 0, height = 0, offsetY = 0;
  std::vector<std::string> rows;  // hex, top row first
};

class BdfReader {
 public:
  BdfReader(const std::string& text, const std::string& name) : text_(text), name_(name) {}

  // Works once per reader, because it consumes text_.
  SourceFont Read();

 private:
  bool NextLine();
  [[noreturn]] void Fail(const std::string& problem) const {
    throw ToolError(name_ + ":" + std::to_string(lineNumber_) + ": " + problem);
  }
  // The line's next `count` numbers, each within the range of a font file's record.
  std::vector<int> Numbers(std::size_t count);
  // ENCODING: a character code, not written to the font file, so any int.
  long Encoding();
  long long Number(const std::string& word);
  void ReadGlyph();
  GlyphBitmap Place(const BdfGlyph& glyph);

  std::istringstream text_;
  std::string name_;
  std::string line_, keyword_;
  std::istringstream words_;
  int lineNumber_ = 0;
  // Empty when the font does not state them; the font's bounding box then supplies the value.
  std::optional<int> ascent_, descent_;
  int boxWidth_ = 0, boxHeight_ = 0, boxOffsetY_ = 0;
  // Unplaced glyphs by code point. The first glyph for a character stays and later duplicates are
  // ignored.
  std::map<char32_t, BdfGlyph> byCharacter_;
  int clippedGlyphs_ = 0;
};

// Moves to the next line that has a word, leaving that word in keyword_ and the rest in words_.
// Blank lines are skipped but counted, so Fail names the true line. Inside a BITMAP the "keyword"
// is the row's hex digits.
bool BdfReader::NextLine() {
  while (std::getline(text_, line_)) {
    ++lineNumber_;
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    words_ = std::istringstream(line_);
    keyword_.clear();
    if (words_ >> keyword_) return true;
  }
  return false;
}

// The whole word must be a number: "12x" fails, and so does "+12", since from_chars takes no plus
// sign. An overflowing number becomes the nearest extreme, so that the caller's range check
// reports it.
long long BdfReader::Number(const std::string& word) {
  long long value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error == std::errc::result_out_of_range) return word[0] == '-' ? LLONG_MIN : LLONG_MAX;  // out of any range
  if (error != std::errc() || end != word.data() + word.size()) Fail(Quoted(word) + " is not a number");
  return value;
}

std::vector<int> BdfReader::Numbers(std::size_t count) {
  std::vector<int> numbers;
  std::string word;
  while (numbers.size() < count && words_ >> word) {
    const long long value = Number(word);
    if (value < kSmallestRecordValue || value > kLargestRecordValue) {
      Fail(keyword_ + " " + word + " is out of range: a font file's records hold " +
           std::to_string(kSmallestRecordValue) + " to " + std::to_string(kLargestRecordValue));
    }
    numbers.push_back(static_cast<int>(value));
  }
  // Only a shortage is an error; words past `count` stay unread, so "DWIDTH 8 0" gives 8.
  if (numbers.size() != count) Fail(keyword_ + " needs " + (count == 1 ? "a number" : std::to_string(count) + " numbers"));
  return numbers;
}

long BdfReader::Encoding() {
  std::string word;
  if (!(words_ >> word)) Fail("ENCODING needs a number");
  const long long value = Number(word);
  if (value < INT_MIN || value > INT_MAX) Fail("ENCODING " + word + " is out of range");
  return static_cast<long>(value);
}

// Runs from the line after STARTCHAR through ENDCHAR. Keywords it does not know are skipped.
void BdfReader::ReadGlyph() {
  BdfGlyph glyph;
  bool boxSeen = false;
  while (NextLine()) {
    if (keyword_ == "ENCODING") {
      glyph.encoding = Encoding();
    } else if (keyword_ == "DWIDTH") {
      glyph.advance = Numbers(1)[0];
    } else if (keyword_ == "BBX") {
      // Width, height, x offset, y offset. The x offset is range checked but not kept:
      // TrimmedColumns later drops the blank columns on both sides of the ink, so a sideways shift
      // would not show.
      const auto box = Numbers(4);
      if (box[0] < 0 || box[1] < 0 || box[0] > kLargestBox || box[1] > kLargestBox) Fail("BBX out of range");
      // The rows already read were checked against the box they came under.
      if (!glyph.rows.empty()) Fail("BBX after the glyph's BITMAP");
      glyph.width = box[0];
      glyph.height = box[1];
      glyph.offsetY = box[3];
      boxSeen = true;
    } else if (keyword_ == "BITMAP") {
      if (!boxSeen) Fail("BITMAP before BBX");
      for (int row = 0; row < glyph.height; ++row) {
        if (!NextLine()) Fail("the file ends inside a BITMAP");
        // Each digit holds four pixels, so a width of 10 needs three digits. Place indexes the row
        // by column and relies on this check; surplus digits are ignored.
        if (keyword_.size() * 4 < static_cast<std::size_t>(glyph.width)) Fail("bitmap row too short");
        if (keyword_.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) Fail("bad bitmap row");
        glyph.rows.push_back(keyword_);
      }
    } else if (keyword_ == "ENDCHAR") {
      // A glyph whose BITMAP is missing has too few rows and is dropped without an error, while
      // one of height 0 needs none. Equal counts also let Place index rows by line.
      if (glyph.encoding && *glyph.encoding >= 0 && glyph.rows.size() == static_cast<std::size_t>(glyph.height)) {
        byCharacter_.try_emplace(static_cast<char32_t>(*glyph.encoding), glyph);
      }
      return;
    }
  }
  Fail("the file ends inside a glyph");
}

// Expects a digit that ReadGlyph has already checked; any other character would give a meaningless
// value.
int HexDigit(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return digit - 'A' + 10;
}

// Read calls this only once the cell is known to be 1 to 16 rows tall, so topPadding is 0 to 7.
// With ascent 11 and descent 3 the padding is 1, and a box 7 high at offset 0 fills rows 5 to 11,
// just above the baseline.
GlyphBitmap BdfReader::Place(const BdfGlyph& glyph) {
  const int ascent = ascent_.value_or(boxHeight_ + boxOffsetY_);
  const int descent = descent_.value_or(-boxOffsetY_);
  const int topPadding = (kGlyphRows - (ascent + descent)) / 2;
  GlyphBitmap bitmap(glyph.width);
  bool clipped = false;
  for (int line = 0; line < glyph.height; ++line) {
    const int row = topPadding + ascent - (glyph.offsetY + glyph.height) + line;
    const std::string& hex = glyph.rows[static_cast<std::size_t>(line)];
    for (int column = 0; column < glyph.width; ++column) {
      // The leftmost pixel is the digit's high bit: column 5 is in digit 1 under mask 4.
      if ((HexDigit(hex[static_cast<std::size_t>(column / 4)]) & (8 >> (column % 4))) == 0) continue;
      if (row < 0 || row >= kGlyphRows) {
        clipped = true;
      } else {
        bitmap.Ink(column, row);
      }
    }
  }
  // Counts glyphs, not pixels, for the note Read adds.
  if (clipped) ++clippedGlyphs_;
  return bitmap;
}

// Collects the whole font first and places glyphs only after ENDFONT, since ascent, descent and
// the bounding box may come after the glyphs they affect.
SourceFont BdfReader::Read() {
  if (!NextLine() || keyword_ != "STARTFONT") Fail("not a BDF font (no STARTFONT)");
  bool endSeen = false;
  while (!endSeen && NextLine()) {
    if (keyword_ == "FONTBOUNDINGBOX") {
      const auto box = Numbers(4);
      boxWidth_ = box[0];
      boxHeight_ = box[1];
      boxOffsetY_ = box[3];
    } else if (keyword_ == "FONT_ASCENT") {
      ascent_ = Numbers(1)[0];
    } else if (keyword_ == "FONT_DESCENT") {
      descent_ = Numbers(1)[0];
    } else if (keyword_ == "STARTCHAR") {
      ReadGlyph();
    } else if (keyword_ == "ENDFONT") {
      endSeen = true;
    }
  }
  if (!endSeen) Fail("the file ends before ENDFONT");
  // Uses the same fallbacks as Place, and the two must agree. A box of height 16 at offset -4
  // gives ascent 12 and descent 4, so 16 rows.
  const int cellHeight = ascent_.value_or(boxHeight_ + boxOffsetY_) + descent_.value_or(-boxOffsetY_);
  if (cellHeight > kGlyphRows || cellHeight < 1) {
    throw ToolError(name_ + ": the font's cell is " + std::to_string(cellHeight) + " rows tall; glyphs have " +
                    std::to_string(kGlyphRows) + " rows");
  }
  SourceFont font;
  const auto space = byCharacter_.find(U' ');
  // The advance of the space is preferred because DefaultMetrics halves this width to get the
  // pen's move for a space.
  font.cellWidth = space != byCharacter_.end() && space->second.advance ? *space->second.advance : boxWidth_;
  for (int code = kFirstGlyphCode; code <= kLastCode; ++code) {
    const auto found = byCharacter_.find(CodeCharacter(code));
    // A character the font lacks leaves its code out of the map, which BuildFontRecords turns into
    // an empty range.
    if (found == byCharacter_.end()) continue;
    font.glyphs.emplace(code, Place(found->second));
  }
  if (clippedGlyphs_ > 0) {
    font.notes.push_back(std::to_string(clippedGlyphs_) + " glyphs reach beyond the 16 rows and were cut");
  }
  return font;
}

}  // namespace

SourceFont ParseBdf(const std::string& text, const std::string& name) { return BdfReader(text, name).Read(); }

}  // namespace velmo_font
