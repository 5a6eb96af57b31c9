// velmo-font check and show, and every command's answer to bad input: a message and a status
// of 1 (bad file) or 2 (bad command line), never a crash.
#include <gtest/gtest.h>

#include <cstdint>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "font_test_records.h"
#include "font_tool_support.h"

namespace velmo {
namespace {

using testing::TestFont;
using testing::WithRecord;

// Codes 33 to 66: index records 4 to 38, data from record 39.
const TestFont kSmall{.spaceAdvance = 3, .glyphGap = 1, .highestCode = 'B', .glyphs = {{'A', {0xC000, 0x2000}}}};

// `records` with zero records added up to `count`.
std::vector<int> Padded(std::vector<int> records, std::size_t count) {
  records.resize(count, 0);
  return records;
}

struct CheckCase {
  const char* name;
  std::vector<int> records;
  std::vector<std::uint8_t> tailBytes;
  const char* problem;  // nullptr: well formed
};
void PrintTo(const CheckCase& testCase, std::ostream* out) { *out << testCase.name; }

class FontToolCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(FontToolCheck, ReportsWhatIsMalformed) {
  const std::string directory = testing::MakeTempDirectory(std::string("font-tool-check-") + GetParam().name);
  testing::WriteRecords(directory + "/font.qbf", GetParam().records, GetParam().tailBytes);
  const auto run = testing::RunFontTool({"check", "font.qbf"}, directory);
  if (GetParam().problem == nullptr) {
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output,
              "font.qbf: well formed, codes 33 to 66, 40 records\n"
              "font.qbf: velmo3's title \"Press Q to end\" draws in 0.010 s on the reference PC\n");
  } else {
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(GetParam().problem), std::string::npos) << run.output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FontToolCheck,
    ::testing::Values(
        CheckCase{"WellFormed", kSmall.Records(), {}, nullptr},
        CheckCase{"Empty", {}, {}, "the file has 0 bytes"},
        CheckCase{"ColumnWordsZero", WithRecord(kSmall.Records(), 1, 0), {}, "columnWords (record 1) is 0"},
        CheckCase{"ColumnWordsNegative", WithRecord(kSmall.Records(), 1, -2), {}, "columnWords (record 1) is -2"},
        CheckCase{"EntriesDecrease", WithRecord(WithRecord(kSmall.Records(), TestFont::IndexRecord('A'), 40), TestFont::IndexRecord('B'), 39), {},
                  "code 65 'A': its index entries decrease (record 36 is 40, the next 39)"},
        CheckCase{"EntryBeforeTheData", WithRecord(kSmall.Records(), TestFont::IndexRecord('A'), 20), {},
                  "record 36 (where code 65 'A' begins) is 20, before the glyph data (record 39)"},
        CheckCase{"EntryPastTheEnd", WithRecord(kSmall.Records(), TestFont::IndexRecord('C'), 50), {},
                  "record 38 (where code 67 'C' ends the data) is 50, past the end of the file (40 records)"},
        CheckCase{"NotAMultipleOfColumnWords", WithRecord(kSmall.Records(), 1, 3), {},
                  "code 65 'A': 2 words of data, not a multiple of columnWords (3)"},
        CheckCase{"OddLength", kSmall.Records(), {0x00}, "odd number of bytes (81)"},
        CheckCase{"DataBeginPastAnyIndex", WithRecord(kSmall.Records(), 4, 500), {}, "record 4 says the glyph data begin at record 500"},
        // The index of kSmall ends at 'B'; the records where 'P' would have its entries are there
        // all the same, and velmo3 reads them when it draws its title.
        CheckCase{"TitleGlyphPastTheIndex", WithRecord(WithRecord(Padded(kSmall.Records(), 52), 51, 39), 52, 41), {},
                  "code 80 'P' of velmo3's title is past the index (codes 33 to 66), yet records 51 and 52 give it records 39 to 40"},
        // Its end entry past the end of the file reads 0, which still closes a range from -5.
        CheckCase{"TitleGlyphEndingPastTheFile", WithRecord(Padded(kSmall.Records(), 51), 51, -5), {},
                  "code 80 'P' of velmo3's title is past the index (codes 33 to 66), yet records 51 and 52 give it records -5 to -1"}),
    testing::CaseName());

// A font whose 'P', velmo3's first title glyph, has `columns` columns of 16 inked rows.
std::vector<int> TitleFont(int columns, int start = 0) {
  TestFont font{.spaceAdvance = 4, .glyphGap = 1};
  font.glyphs['P'] = std::vector<int>(static_cast<std::size_t>(columns), 0xFFFF);
  std::vector<int> records = font.Records();
  if (start != 0) testing::SetRecord(records, TestFont::IndexRecord('P'), start);
  return records;
}

// The reference PC's costs: a record read 400 us; a 16-pixel run 30 us for the call and 1.5 us
// per pixel on the screen. The title reads the 3 header records and two index entries for each
// of its 11 glyphs (25 reads), then one record and one run per column; 'P' starts at x = 25, so
// columns from the 616th on are off the 640-pixel screen and cost the call alone.
struct TitleTimeCase {
  const char* name;
  std::vector<int> records;
  int status;
  std::string line;
};
void PrintTo(const TitleTimeCase& testCase, std::ostream* out) { *out << testCase.name; }

class FontToolTitleTime : public ::testing::TestWithParam<TitleTimeCase> {};

TEST_P(FontToolTitleTime, IsReportedAndOverOneSecondIsAProblem) {
  const std::string directory = testing::MakeTempDirectory(std::string("font-tool-title-") + GetParam().name);
  testing::WriteRecords(directory + "/font.qbf", GetParam().records);
  const auto run = testing::RunFontTool({"check", "font.qbf"}, directory);
  EXPECT_EQ(run.status, GetParam().status) << run.output;
  EXPECT_NE(run.output.find("font.qbf: velmo3's title \"Press Q to end\" " + GetParam().line + "\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("velmo3's title"), run.output.rfind("velmo3's title")) << "said once: " << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FontToolTitleTime,
    ::testing::Values(
        // 25 x 400 + 100 x (400 + 30 + 16 x 1.5) = 55,400 us.
        TitleTimeCase{"HundredColumns", TitleFont(100), 0, "draws in 0.055 s on the reference PC"},
        // 25 x 400 + 615 x 454 + 1585 x 430 = 970,760 us: just under the limit.
        TitleTimeCase{"JustUnderASecond", TitleFont(2200), 0, "draws in 0.971 s on the reference PC"},
        // 25 x 400 + 615 x 454 + 2385 x 430 = 1,314,760 us.
        TitleTimeCase{"OverASecond", TitleFont(3000), 1,
                      "takes 1.315 s to draw on the reference PC (over 1 s, while velmo3 shows nothing and reads no key)"},
        // 'P' from record 0: its first column read ends velmo3 after the header and P's entries.
        TitleTimeCase{"EndsInAnError", TitleFont(1, -5), 1,
                      "ends velmo3 with \"Bad record number\" after 0.002 s of drawing on the reference PC"}),
    testing::CaseName());

TEST(FontToolCheckTest, ListsTwentyProblemsThenCountsTheRest) {
  const std::string directory = testing::MakeTempDirectory("font-tool-check-many");
  std::mt19937 random(500);
  std::vector<int> records(250);
  for (int& record : records) record = std::uniform_int_distribution<int>(-32768, 32767)(random);
  records[0] = -7;  // no column can be drawn, so the title is quick whatever the rest says
  testing::WriteRecords(directory + "/font.qbf", records);
  const auto run = testing::RunFontTool({"check", "font.qbf"}, directory);
  EXPECT_EQ(run.status, 1);
  std::vector<std::string> lines;
  std::istringstream output(run.output);
  for (std::string line; std::getline(output, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 21U) << run.output;
  EXPECT_EQ(lines[0], "font.qbf: columnWords (record 1) is -7; it must be 1 or more");
  EXPECT_TRUE(lines.back().rfind("font.qbf: and ", 0) == 0 && lines.back().find(" more problems, ") != std::string::npos)
      << lines.back();
}

TEST(FontToolShowTest, PrintsTheHeaderAndEachGlyphAsRows) {
  const std::string directory = testing::MakeTempDirectory("font-tool-show");
  testing::WriteRecords(directory + "/font.qbf", kSmall.Records());
  const auto run = testing::RunFontTool({"show", "font.qbf"}, directory);
  EXPECT_EQ(run.status, 0);
  std::string expected =
      "columnWords 1, spaceAdvance 3, glyphGap 1\n"
      "index for codes 33 to 66, glyph data from record 39, 40 records\n"
      "\n"
      "code 65 'A' (records 39 to 40): 2 columns\n"
      "#.\n#.\n.#\n";
  for (int row = 3; row < 16; ++row) expected += "..\n";
  EXPECT_EQ(run.output, expected);
}

TEST(FontToolShowTest, NamedCodesIncludingSpacesAndEmptyGlyphs) {
  const std::string directory = testing::MakeTempDirectory("font-tool-show-codes");
  testing::WriteRecords(directory + "/font.qbf", kSmall.Records());
  const auto run = testing::RunFontTool({"show", "font.qbf", "32", "B"}, directory);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("code 32: moves the pen by spaceAdvance (3)\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("code 66 'B' (records 41 to 40): 0 columns\n"), std::string::npos) << run.output;
}

TEST(FontToolShowTest, ColumnWordsBelowOneCannotBeShown) {
  const std::string directory = testing::MakeTempDirectory("font-tool-show-flat");
  testing::WriteRecords(directory + "/font.qbf", WithRecord(kSmall.Records(), 1, 0));
  const auto run = testing::RunFontTool({"show", "font.qbf"}, directory);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("no glyph can be drawn"), std::string::npos);
}

struct BadInputCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* fileContents;  // written to "input" first, when not nullptr
  int status;
  const char* message;
};
void PrintTo(const BadInputCase& testCase, std::ostream* out) { *out << testCase.name; }

class FontToolBadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(FontToolBadInput, SaysWhatIsWrong) {
  const std::string directory = testing::MakeTempDirectory(std::string("font-tool-bad-") + GetParam().name);
  if (GetParam().fileContents != nullptr) std::ofstream(directory + "/input") << GetParam().fileContents;
  std::filesystem::create_directory(directory + "/folder");
  const auto run = testing::RunFontTool(GetParam().arguments, directory);
  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_NE(run.errors.find(GetParam().message), std::string::npos) << run.errors;
  EXPECT_FALSE(std::filesystem::exists(directory + "/out.qbf"));
}

constexpr const char* kTallBdf = "STARTFONT 2.1\nFONTBOUNDINGBOX 8 20 0 -4\nFONT_ASCENT 16\nFONT_DESCENT 4\nENDFONT\n";
constexpr const char* kBadNumberBdf = "STARTFONT 2.1\nSTARTCHAR A\nENCODING sixty\nENDCHAR\nENDFONT\n";

// A BDF font of one glyph, the space, with `metric` in place of line 3 (so the line number of
// every problem there is 3) and the space's DWIDTH given. The cases point into these texts, so
// they are kept for the whole run.
std::string BdfWith(const std::string& metric, const std::string& spaceAdvance = "8") {
  return "STARTFONT 2.1\nFONTBOUNDINGBOX 8 16 0 -4\n" + metric +
                  "\nFONT_ASCENT 12\nFONT_DESCENT 4\nSTARTCHAR space\nENCODING 32\nDWIDTH " + spaceAdvance +
                  " 0\nBBX 8 1 0 0\nBITMAP\n00\nENDCHAR\nENDFONT\n";
}
const std::string kSpaceTooWide = BdfWith("COMMENT", "70000");
const std::string kAscentHuge = BdfWith("FONT_ASCENT 2147483647");
const std::string kAscentBeyondAnyNumber = BdfWith("FONT_ASCENT 99999999999999999999");
const std::string kBoxHuge = BdfWith("FONTBOUNDINGBOX 8 2147483647 0 -2147483648");
// A glyph whose box grows after its rows were read (here because its ENDCHAR is misspelt and
// the next glyph's lines fall into it): its rows are too short for the new box.
constexpr const char* kBoxAfterBitmap =
    "STARTFONT 2.1\nFONTBOUNDINGBOX 8 16 0 -2\nSTARTCHAR g\nENCODING 104\nBBX 8 2 0 0\nBITMAP\n3C\n42\n"
    "ENDCHR\nSTARTCHAR e\nENCODING 101\nBBX 81 2 0 0\nBITMAP\n3C\n42\nENDCHAR\nENDFONT\n";
constexpr const char* kEncodingHuge = "STARTFONT 2.1\nSTARTCHAR A\nENCODING 4294967296\nENDCHAR\nENDFONT\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FontToolBadInput,
    ::testing::Values(
        BadInputCase{"NoCommand", {}, nullptr, 2, "no command"},
        BadInputCase{"UnknownCommand", {"draw"}, nullptr, 2, "unknown command 'draw'"},
        BadInputCase{"MakeWithoutOutput", {"make"}, nullptr, 2, "make needs an output file"},
        BadInputCase{"SpaceNotANumber", {"make", "--space", "wide", "out.qbf"}, nullptr, 2, "--space needs a 16-bit number"},
        BadInputCase{"GapOutOfRange", {"make", "--gap", "40000", "out.qbf"}, nullptr, 2, "--gap needs a 16-bit number"},
        BadInputCase{"MissingSource", {"make", "--from", "none.bdf", "out.qbf"}, nullptr, 1, "cannot read 'none.bdf'"},
        BadInputCase{"SourceIsAFolder", {"make", "--from", "folder", "out.qbf"}, nullptr, 1, "'folder' is not a regular file"},
        BadInputCase{"SourceIsNoFont", {"make", "--from", "input", "out.qbf"}, "hello", 1, "input: not a PSF font"},
        BadInputCase{"TruncatedPsf", {"make", "--from", "input", "out.qbf"}, "\x36\x04\x01\x10" "abc", 1, "the file is cut short"},
        BadInputCase{"BdfTallerThan16", {"make", "--from", "input", "out.qbf"}, kTallBdf, 1, "20 rows tall"},
        BadInputCase{"BdfBadNumber", {"make", "--from", "input", "out.qbf"}, kBadNumberBdf, 1, "input:3: 'sixty' is not a number"},
        BadInputCase{"BdfWithoutEnd", {"make", "--from", "input", "out.qbf"}, "STARTFONT 2.1\n", 1, "ends before ENDFONT"},
        // Every number a BDF font gives must fit the font file's 16-bit records: none is cut
        // short into a wrong font, and no sum of them overflows.
        BadInputCase{"BdfSpaceAdvanceTooWide", {"make", "--from", "input", "out.qbf"}, kSpaceTooWide.c_str(), 1,
                     "input:8: DWIDTH 70000 is out of range: a font file's records hold -32768 to 32767"},
        BadInputCase{"BdfAscentHuge", {"make", "--from", "input", "out.qbf"}, kAscentHuge.c_str(), 1,
                     "input:3: FONT_ASCENT 2147483647 is out of range"},
        BadInputCase{"BdfAscentBeyondAnyNumber", {"make", "--from", "input", "out.qbf"}, kAscentBeyondAnyNumber.c_str(), 1,
                     "input:3: FONT_ASCENT 99999999999999999999 is out of range"},
        BadInputCase{"BdfBoundingBoxHuge", {"make", "--from", "input", "out.qbf"}, kBoxHuge.c_str(), 1,
                     "input:3: FONTBOUNDINGBOX 2147483647 is out of range"},
        BadInputCase{"BdfBoxAfterBitmap", {"make", "--from", "input", "out.qbf"}, kBoxAfterBitmap, 1,
                     "input:12: BBX after the glyph's BITMAP"},
        BadInputCase{"BdfEncodingHuge", {"make", "--from", "input", "out.qbf"}, kEncodingHuge, 1,
                     "input:3: ENCODING 4294967296 is out of range"},
        BadInputCase{"CheckMissingFile", {"check", "none.qbf"}, nullptr, 1, "cannot read 'none.qbf'"},
        BadInputCase{"CheckAFolder", {"check", "folder"}, nullptr, 1, "'folder' is not a regular file"},
        BadInputCase{"ShowWithoutFile", {"show"}, nullptr, 2, "show needs a font file"},
        BadInputCase{"ShowBadCode", {"show", "input", "256"}, "", 2, "'256' is not a character code"}),
    testing::CaseName());

// The ends of a 16-bit record are values a BDF font may give: a space whose DWIDTH is either end
// makes a font. Its cell is as wide as the space, and the space's advance (record 2: the file's
// bytes 2 and 3, little-endian) half of that, rounded up, and at least 1.
struct EdgeValueCase {
  const char* name;
  const char* spaceAdvance;
  std::uint8_t low, high;  // the record's two bytes
};
void PrintTo(const EdgeValueCase& testCase, std::ostream* out) { *out << testCase.name; }

class FontToolEdgeValues : public ::testing::TestWithParam<EdgeValueCase> {};

TEST_P(FontToolEdgeValues, MakeAFontOfThoseMetrics) {
  const EdgeValueCase& testCase = GetParam();
  const std::string directory = testing::MakeTempDirectory(std::string("font-tool-edge-") + testCase.name);
  std::ofstream(directory + "/input") << BdfWith("COMMENT", testCase.spaceAdvance);
  const auto run = testing::RunFontTool({"make", "--from", "input", "out.qbf"}, directory);
  ASSERT_EQ(run.status, 0) << run.errors;
  std::ifstream font(directory + "/out.qbf", std::ios::binary);
  char bytes[4] = {};
  ASSERT_TRUE(font.read(bytes, sizeof bytes));
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[2]), testCase.low);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[3]), testCase.high);
}

INSTANTIATE_TEST_SUITE_P(Cases, FontToolEdgeValues,
                         ::testing::Values(EdgeValueCase{"Largest", "32767", 0x00, 0x40},     // 16384
                                           EdgeValueCase{"Smallest", "-32768", 0x01, 0x00}),
                         testing::CaseName());

TEST(FontToolBadInputTest, RandomBytesNeverCrashAnyCommand) {
  const std::string directory = testing::MakeTempDirectory("font-tool-random");
  std::mt19937 random(1999);
  for (int round = 0; round < 30; ++round) {
    std::vector<int> records(std::uniform_int_distribution<int>(0, 300)(random));
    for (int& record : records) record = std::uniform_int_distribution<int>(-40, 400)(random);
    if (round % 3 == 0 && !records.empty()) records[0] = 1;
    testing::WriteRecords(directory + "/random.qbf", records);
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"check", "random.qbf"}, {"show", "random.qbf"}, {"make", "--from", "random.qbf", "out.qbf"}}) {
      const auto run = testing::RunFontTool(arguments, directory);
      EXPECT_TRUE(run.status == 0 || run.status == 1) << arguments[0] << " round " << round << ": " << run.status;
    }
  }
}

}  // namespace
}  // namespace velmo
