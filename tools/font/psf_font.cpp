// Reads a PSF console font, version 1 or 2: fixed-size glyphs, found through the font's Unicode
// table when it has one and by position otherwise; a font shorter than 16 rows is centred.
#include <algorithm>
#include <iterator>
#include <map>
#include <optional>

#include "font_tool_error.h"
#include "source_font.h"

namespace velmo_font {
namespace {

// Turns the bytes of a PSF font into a SourceFont in dependent stages. ReadLayout recognises the
// version by its magic bytes, reduces either header to one PsfLayout and checks that the glyph
// data fit in the file. ReadTable and Bitmap take their offsets from that layout without checking
// the glyph area again. ParsePsf runs the stages, refusing glyphs that are too tall before Bitmap
// is called. A bad header ends in a ToolError, while malformed characters in the Unicode table are
// passed over.
struct PsfLayout {
  std::size_t glyphOffset = 0;
  std::size_t glyphCount = 0;
  std::size_t glyphBytes = 0;
  int width = 0;
  int height = 0;
  bool hasTable = false;
  bool utf8Table = false;  // version 2 tables are UTF-8, version 1 tables 16-bit units
};

class ByteReader {
 public:
  ByteReader(const std::vector<std::uint8_t>& bytes, std::string name) : bytes_(bytes), name_(std::move(name)) {}
  [[noreturn]] void Fail(const std::string& problem) const { throw ToolError(name_ + ": " + problem); }
  [[nodiscard]] std::uint32_t U32(std::size_t at) const {
    Need(at, 4);
    // The top byte is widened to unsigned before its shift, since a byte of 0x80 or more moved up
    // by 24 would overflow a signed int.
    return static_cast<std::uint32_t>(bytes_[at] | bytes_[at + 1] << 8 | bytes_[at + 2] << 16) |
           static_cast<std::uint32_t>(bytes_[at + 3]) << 24;
  }
  void Need(std::size_t at, std::size_t count) const {
    // Testing `at` first keeps the subtraction from wrapping below zero, and comparing with the
    // remainder avoids overflow in at + count.
    if (at > bytes_.size() || count > bytes_.size() - at) Fail("the file is cut short");
  }

 private:
  // Held by reference, so the vector must outlive the reader.
  const std::vector<std::uint8_t>& bytes_;
  std::string name_;
};

constexpr std::uint8_t kPsf1Magic[] = {0x36, 0x04};
constexpr std::uint8_t kPsf2Magic[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::uint32_t kLargestSide = 256;

PsfLayout ReadLayout(const std::vector<std::uint8_t>& bytes, const ByteReader& reader) {
  PsfLayout layout;
  if (bytes.size() >= 4 && std::equal(std::begin(kPsf2Magic), std::end(kPsf2Magic), bytes.begin())) {
    const std::uint32_t headerSize = reader.U32(8), flags = reader.U32(12), count = reader.U32(16);
    const std::uint32_t charSize = reader.U32(20), height = reader.U32(24), width = reader.U32(28);
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) reader.Fail("bad glyph size");
    // Rows are padded to whole bytes: a 12x16 glyph takes 2 bytes a row, 32 in all. The limits on
    // side and count also keep the product checked below at no more than 8192 * 65536 bytes.
    if (charSize != height * ((width + 7) / 8) || count == 0 || count > 65536) reader.Fail("bad header");
    layout = {headerSize, count, charSize, static_cast<int>(width), static_cast<int>(height), (flags & 1U) != 0, true};
  } else if (bytes.size() >= 4 && bytes[0] == kPsf1Magic[0] && bytes[1] == kPsf1Magic[1]) {
    const std::uint8_t mode = bytes[2];
    // Version 1 glyphs are 8 pixels wide, one byte a row, so the same header byte gives both the
    // glyph's size and its height.
    layout = {4, (mode & 0x01U) != 0 ? 512U : 256U, bytes[3], 8, bytes[3], (mode & 0x06U) != 0, false};
    if (layout.height == 0) reader.Fail("bad glyph size");
  } else {
    reader.Fail("not a PSF font");
  }
  reader.Need(layout.glyphOffset, layout.glyphCount * layout.glyphBytes);
  return layout;
}

// Decodes one UTF-8 character at `at` (advancing it), or nullopt for a malformed one.
std::optional<char32_t> NextUtf8(const std::vector<std::uint8_t>& bytes, std::size_t& at) {
  const std::uint8_t lead = bytes[at++];
  int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0) return std::nullopt;
  // The mask keeps the lead byte's payload bits: 0xC3 0xA9 has one extra byte, so 0xC3 & 0x1F
  // gives 3, and 3 << 6 | 0x29 gives 0xE9.
  char32_t value = extra == 0 ? lead : lead & (0x3FU >> extra);
  for (; extra > 0; --extra) {
    // The offending byte is not consumed, so a 0xFF that interrupts a character still ends its
    // glyph's entry in ReadTable.
    if (at >= bytes.size() || (bytes[at] & 0xC0U) != 0x80U) return std::nullopt;
    value = value << 6 | (bytes[at++] & 0x3FU);
  }
  return value;
}

// The glyph of each Unicode character in the table; sequences (combinations) are skipped.
std::map<char32_t, std::size_t> ReadTable(const std::vector<std::uint8_t>& bytes, const PsfLayout& layout) {
  std::map<char32_t, std::size_t> glyphOf;
  std::size_t at = layout.glyphOffset + layout.glyphCount * layout.glyphBytes;
  // Entries carry no glyph number; their order gives it, so each terminator must be consumed
  // exactly once. A table that ends early leaves the later glyphs without characters.
  for (std::size_t glyph = 0; glyph < layout.glyphCount && at < bytes.size(); ++glyph) {
    bool inSequence = false;
    while (at < bytes.size()) {
      char32_t character = 0;
      if (layout.utf8Table) {
        if (bytes[at] == 0xFF) { ++at; break; }
        if (bytes[at] == 0xFE) { ++at; inSequence = true; continue; }
        const auto decoded = NextUtf8(bytes, at);
        if (!decoded) continue;
        character = *decoded;
      } else {
        // An odd byte left at the end cannot form a unit; moving to the end stops the outer loop
        // too.
        if (at + 1 >= bytes.size()) { at = bytes.size(); break; }
        character = static_cast<char32_t>(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        if (character == 0xFFFF) break;
        if (character == 0xFFFE) { inSequence = true; continue; }
      }
      // When several glyphs claim one character, the first keeps it.
      if (!inSequence) glyphOf.try_emplace(character, glyph);
    }
  }
  return glyphOf;
}

GlyphBitmap Bitmap(const std::vector<std::uint8_t>& bytes, const PsfLayout& layout, std::size_t glyph) {
  const std::size_t rowBytes = static_cast<std::size_t>((layout.width + 7) / 8);
  // An odd remainder goes below the glyph: 13 rows get 1 blank row above and 2 beneath. The height
  // must not exceed kGlyphRows, or the padding could turn negative.
  const int topPadding = (kGlyphRows - layout.height) / 2;
  GlyphBitmap bitmap(layout.width);
  for (int line = 0; line < layout.height; ++line) {
    const std::size_t rowStart = layout.glyphOffset + glyph * layout.glyphBytes + static_cast<std::size_t>(line) * rowBytes;
    for (int column = 0; column < layout.width; ++column) {
      // The highest bit is the leftmost pixel, so column 10 is tested in the row's second byte
      // with mask 0x20.
      if ((bytes[rowStart + static_cast<std::size_t>(column / 8)] & (0x80U >> (column % 8))) != 0) {
        bitmap.Ink(column, topPadding + line);
      }
    }
  }
  return bitmap;
}

}  // namespace

SourceFont ParsePsf(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  const ByteReader reader(bytes, name);
  const PsfLayout layout = ReadLayout(bytes, reader);
  if (layout.height > kGlyphRows) {
    reader.Fail("glyphs are " + std::to_string(layout.height) + " rows tall; a font file's have " +
                std::to_string(kGlyphRows));
  }
  const auto glyphOf = layout.hasTable ? ReadTable(bytes, layout) : std::map<char32_t, std::size_t>{};
  SourceFont font;
  font.cellWidth = layout.width;
  for (int code = kFirstGlyphCode; code <= kLastCode; ++code) {
    std::size_t glyph = static_cast<std::size_t>(code);
    if (layout.hasTable) {
      const auto found = glyphOf.find(CodeCharacter(code));
      // A code whose character is not in the table is left out, with no fallback to its position.
      if (found == glyphOf.end()) continue;
      glyph = found->second;
    }
    // This bound matters for lookup by position: a font of 128 glyphs without a table yields
    // nothing for codes 128 to 255.
    if (glyph < layout.glyphCount) font.glyphs.emplace(code, Bitmap(bytes, layout, glyph));
  }
  return font;
}

}  // namespace velmo_font
