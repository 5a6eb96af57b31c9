// velmo-font check and show, and every command's answer to bad input: a message and a status
// of 1 (bad file) or 2 (bad command line), never a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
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
    EXPECT_EQ(run.output, "font.qbf: well formed, codes 33 to 66, 40 records\n");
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
        CheckCase{"DataBeginPastAnyIndex", WithRecord(kSmall.Records(), 4, 500), {}, "record 4 says the glyph data begin at record 500"}),
    testing::CaseName());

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
        BadInputCase{"CheckMissingFile", {"check", "none.qbf"}, nullptr, 1, "cannot read 'none.qbf'"},
        BadInputCase{"CheckAFolder", {"check", "folder"}, nullptr, 1, "'folder' is not a regular file"},
        BadInputCase{"ShowWithoutFile", {"show"}, nullptr, 2, "show needs a font file"},
        BadInputCase{"ShowBadCode", {"show", "input", "256"}, "", 2, "'256' is not a character code"}),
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
