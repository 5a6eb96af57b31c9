// velmo-font make: font files from the display's own font, from BDF and from PSF (v1, v2 with a
// Unicode table, gzip), laid out as velmo3 reads them, each glyph trimmed to its inked columns.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "display/fonts.h"
#include "font_test_records.h"
#include "font_tool_support.h"

namespace velmo {
namespace {

// A font file read back as records, 0 past the end.
class Records {
 public:
  explicit Records(const std::string& path) : bytes_(testing::ReadFile(path)) {}
  int operator[](int number) const {
    const auto at = static_cast<std::size_t>(number - 1) * 2;
    if (at + 1 >= bytes_.size()) return 0;
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes_[at]) | static_cast<std::uint8_t>(bytes_[at + 1]) << 8);
  }
  // The words of `code`'s data, as its index entries give them.
  std::vector<int> Glyph(int code) const {
    std::vector<int> words;
    for (int r = (*this)[code - 29]; r < (*this)[code - 28]; ++r) words.push_back((*this)[r]);
    return words;
  }
  std::size_t ByteCount() const { return bytes_.size(); }

 private:
  std::string bytes_;
};

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The column words of an 8-pixel-wide glyph given as rows (bit 7 leftmost), inked columns only.
std::vector<int> InkedColumns(const std::vector<std::uint8_t>& rows) {
  std::vector<int> columns;
  for (int column = 0; column < 8; ++column) {
    int word = 0;
    for (std::size_t row = 0; row < rows.size(); ++row) {
      if (rows[row] & (0x80 >> column)) word |= 0x8000 >> row;
    }
    columns.push_back(static_cast<std::int16_t>(word));
  }
  while (!columns.empty() && columns.back() == 0) columns.pop_back();
  while (!columns.empty() && columns.front() == 0) columns.erase(columns.begin());
  return columns;
}

class FontToolMake : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = testing::MakeTempDirectory(std::string("font-tool-make-") +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  testing::CapturedRun Run(const std::vector<std::string>& arguments) { return testing::RunFontTool(arguments, directory_); }
  std::string Path(const std::string& name) const { return directory_ + "/" + name; }
  std::string directory_;
};

TEST_F(FontToolMake, BuiltinFontCoversEveryCodeTrimmedToItsInk) {
  ASSERT_EQ(Run({"make", "out.qbf"}).status, 0);
  const Records records(Path("out.qbf"));
  EXPECT_EQ(records[1], 1);  // columnWords
  EXPECT_EQ(records[2], 4);  // spaceAdvance: half the 8-pixel cell
  EXPECT_EQ(records[3], 1);  // glyphGap
  EXPECT_EQ(records[4], 228);  // the data follow the index of codes 33 to 255
  for (int code = 33; code <= 255; ++code) {
    const auto rows = GlyphRows(CellFont::k8x16, static_cast<std::uint8_t>(code));
    EXPECT_EQ(records.Glyph(code), InkedColumns({rows.begin(), rows.end()})) << "code " << code;
  }
  EXPECT_EQ(records.ByteCount(), static_cast<std::size_t>(records[227] - 1) * 2);  // nothing after the data
  const auto check = Run({"check", "out.qbf"});
  EXPECT_EQ(check.status, 0) << check.output;
}

TEST_F(FontToolMake, TheShippedFontIsTheBuiltinFont) {
  ASSERT_EQ(Run({"make", "out.qbf"}).status, 0);
  EXPECT_EQ(testing::ReadFile(std::string(VELMO_BIN_DIR) + "/../share/velmo.qbf"), testing::ReadFile(Path("out.qbf")));
}

TEST_F(FontToolMake, SpaceAndGapCanBeChosen) {
  ASSERT_EQ(Run({"make", "--space", "7", "--gap", "-2", "out.qbf"}).status, 0);
  const Records records(Path("out.qbf"));
  EXPECT_EQ(records[2], 7);
  EXPECT_EQ(records[3], -2);
}

constexpr const char* kBdf = R"(STARTFONT 2.1
FONT -test-small
SIZE 16 75 75
FONTBOUNDINGBOX 8 16 0 -4
STARTPROPERTIES 2
FONT_ASCENT 12
FONT_DESCENT 4
ENDPROPERTIES
CHARS 3
STARTCHAR space
ENCODING 32
DWIDTH 6 0
BBX 1 1 0 0
BITMAP
00
ENDCHAR
STARTCHAR A
ENCODING 65
DWIDTH 6 0
BBX 3 3 1 0
BITMAP
E0
A0
E0
ENDCHAR
STARTCHAR g
ENCODING 103
DWIDTH 6 0
BBX 1 2 0 -2
BITMAP
80
80
ENDCHAR
ENDFONT
)";

TEST_F(FontToolMake, FromBdfGlyphsSitOnTheBaseline) {
  std::ofstream(Path("small.bdf")) << kBdf;
  const auto run = Run({"make", "--from", "small.bdf", "out.qbf"});
  ASSERT_EQ(run.status, 0) << run.errors;
  // One line per run of missing codes: 33 to 64 (the space is no glyph), 66 to 102 and 104 to 126.
  EXPECT_EQ(run.errors,
            "velmo-font: no glyph for codes 33 to 64, left empty\n"
            "velmo-font: no glyph for codes 66 to 102, left empty\n"
            "velmo-font: no glyph for codes 104 to 126, left empty\n");
  const Records records(Path("out.qbf"));
  EXPECT_EQ(records[2], 3);   // half the space's advance of 6
  EXPECT_EQ(records[4], 99);  // codes 33 to 126 only
  // Rows 9 to 11 end on the baseline below row 11; the descender takes rows 12 and 13.
  EXPECT_EQ(records.Glyph('A'), (std::vector<int>{0x0070, 0x0050, 0x0070}));
  EXPECT_EQ(records.Glyph('g'), (std::vector<int>{0x000C}));
  EXPECT_TRUE(records.Glyph('B').empty());
}

// A PSF v1 font of 256 glyphs of 16 rows without a Unicode table: glyph n is code n.
std::vector<std::uint8_t> Psf1() {
  // Sized first, then the header: growing a 4-byte vector trips a GCC 12 -Warray-bounds report.
  std::vector<std::uint8_t> bytes(4 + 256 * 16, 0);
  bytes[0] = 0x36;
  bytes[1] = 0x04;
  bytes[3] = 16;
  bytes[4 + 'A' * 16 + 3] = 0x18;    // two columns, row 3
  bytes[4 + 200 * 16 + 15] = 0x01;  // the last column's bottom row
  return bytes;
}

TEST_F(FontToolMake, FromPsf1ByPosition) {
  WriteBytes(Path("font.psf"), Psf1());
  ASSERT_EQ(Run({"make", "--from", "font.psf", "out.qbf"}).status, 0);
  const Records records(Path("out.qbf"));
  EXPECT_EQ(records[2], 4);
  EXPECT_EQ(records.Glyph('A'), (std::vector<int>{0x1000, 0x1000}));
  EXPECT_EQ(records.Glyph(200), (std::vector<int>{0x0001}));
  EXPECT_TRUE(records.Glyph('B').empty());
}

TEST_F(FontToolMake, GzipPackedIsTheSame) {
  WriteBytes(Path("font.psf"), Psf1());
  const std::vector<std::uint8_t> bytes = Psf1();
  gzFile packed = gzopen(Path("font.psf.gz").c_str(), "wb");
  ASSERT_NE(packed, nullptr);
  ASSERT_EQ(gzwrite(packed, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
  ASSERT_EQ(gzclose(packed), Z_OK);
  ASSERT_EQ(Run({"make", "--from", "font.psf", "plain.qbf"}).status, 0);
  ASSERT_EQ(Run({"make", "--from", "font.psf.gz", "packed.qbf"}).status, 0);
  EXPECT_EQ(testing::ReadFile(Path("packed.qbf")), testing::ReadFile(Path("plain.qbf")));
}

void PutU32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A PSF v2 font, 10 pixels wide and 14 tall, of two glyphs found through its Unicode table.
std::vector<std::uint8_t> Psf2() {
  std::vector<std::uint8_t> bytes = {0x72, 0xB5, 0x4A, 0x86};
  for (const std::uint32_t field : {0U, 32U, 1U, 2U, 28U, 14U, 10U}) PutU32(bytes, field);
  std::vector<std::uint8_t> glyphs(2 * 28, 0);
  glyphs[0] = 0x80;       // glyph 0, row 0: the first column
  glyphs[1] = 0x40;       // and the tenth
  glyphs[28 + 26] = 0x20; // glyph 1, row 13: the third column
  bytes.insert(bytes.end(), glyphs.begin(), glyphs.end());
  const std::vector<std::uint8_t> table = {'A', 0xFF, 0xC3, 0xA9, 0xFE, 'e', 0xCC, 0x81, 0xFF};  // é, and e + accent
  bytes.insert(bytes.end(), table.begin(), table.end());
  return bytes;
}

TEST_F(FontToolMake, FromPsf2ThroughTheUnicodeTableCentredOn16Rows) {
  WriteBytes(Path("font.psf"), Psf2());
  const auto run = Run({"make", "--from", "font.psf", "out.qbf"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const Records records(Path("out.qbf"));
  EXPECT_EQ(records[2], 5);  // half of 10
  std::vector<int> a(10, 0);
  a.front() = a.back() = 0x4000;  // row 0 of 14 lands on row 1 of 16
  EXPECT_EQ(records.Glyph('A'), a);
  EXPECT_EQ(records.Glyph(0x82), (std::vector<int>{0x0002}));  // é is code 0x82: row 13 + 1
  EXPECT_TRUE(records.Glyph('e').empty());  // only in a sequence
}

}  // namespace
}  // namespace velmo
