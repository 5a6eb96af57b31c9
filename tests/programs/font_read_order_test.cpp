// The order in which DrawFontText reads records and draws runs: header, the two index entries
// of each glyph, then its words column by column and top to bottom, one line per word (the word
// 0 included); and the column loops that could never end.
#include <gtest/gtest.h>

#include <string>

#include "errors.h"
#include "font.h"
#include "font_test_records.h"
#include "test_support.h"

namespace velmo {
namespace {

using testing::TestFont;

// Runs DrawFontText and writes down what it did: "r<n>" for a read of record n, "L" for each
// DrawStyledLine between two reads (every other operation it calls is a record read).
class ReadLog {
 public:
  explicit ReadLog(testing::HeadlessMachine& machine) : machine_(machine.machine()) {
    machine_.files.ObserveReads([this](int, std::int64_t offset, std::size_t) {
      const std::uint32_t now = machine_.OperationCount();  // the read itself is counted already
      LinesUpTo(now - 1);
      log_ += "r" + std::to_string(offset / 2 + 1) + " ";
      operations_ = now;
    });
  }
  std::string Draw(const std::string& text) {
    operations_ = machine_.OperationCount();
    try {
      velmo3::DrawFontText(text, 10, 10, 15, 1);
    } catch (const ProgramError& error) {
      LinesUpTo(machine_.OperationCount() - 1);  // the failing call, a record read, is no line
      return log_ + error.what();
    }
    LinesUpTo(machine_.OperationCount());
    return log_;
  }

 private:
  void LinesUpTo(std::uint32_t operation) {
    for (; operations_ < operation; ++operations_) log_ += "L ";
  }
  Machine& machine_;
  std::string log_;
  std::uint32_t operations_ = 0;
};

struct OrderCase {
  const char* name;
  std::vector<int> records;
  std::string text;
  std::string expected;
};
void PrintTo(const OrderCase& testCase, std::ostream* out) { *out << testCase.name; }

class FontReadOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(FontReadOrder, ReadsEachRecordWhenItIsNeeded) {
  testing::HeadlessMachine machine;
  testing::EnterGraphicsMode(12);
  const std::string path = testing::MakeTempDirectory(std::string("font-order-") + GetParam().name) + "/velmo.qbf";
  testing::WriteRecords(path, GetParam().records);
  velmo3::OpenFontFile(path, 1);
  ReadLog log(machine);
  EXPECT_EQ(log.Draw(GetParam().text), GetParam().expected);
}

// Codes 33 to 66: the index is records 4 to 38, the data begin at record 39.
const TestFont kTwoByTwo{.columnWords = 2, .highestCode = 'B', .glyphs = {{'A', {1, 0, 3, 0}}, {'B', {5}}}};
const TestFont kDown{.columnWords = -1, .highestCode = 'B', .glyphs = {{'A', {1, 2, 3}}}};

std::vector<int> WithEntries(std::vector<int> records, int code, int start, int next) {
  testing::SetRecord(records, TestFont::IndexRecord(code), start);
  testing::SetRecord(records, TestFont::IndexRecord(code) + 1, next);
  return records;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FontReadOrder,
    ::testing::Values(
        OrderCase{"EmptyTextReadsTheHeaderOnly", kTwoByTwo.Records(), "", "r1 r2 r3 "},
        OrderCase{"SpacesReadNothing", kTwoByTwo.Records(), " \t ", "r1 r2 r3 "},
        OrderCase{"WordsColumnByColumnTopToBottomOneLineEach", kTwoByTwo.Records(), "A B",
                  "r1 r2 r3 r36 r37 r39 L r40 L r41 L r42 L r37 r38 r43 L r44 L "},
        OrderCase{"HeaderAgainAtEveryCallNothingCached", kTwoByTwo.Records(), "BB",
                  "r1 r2 r3 r37 r38 r43 L r44 L r37 r38 r43 L r44 L "},
        OrderCase{"Code128UsesRecords99And100", kTwoByTwo.Records(), "\x80", "r1 r2 r3 r99 r100 "},
        OrderCase{"Code255UsesRecords226And227", kTwoByTwo.Records(), "\xff", "r1 r2 r3 r226 r227 "},
        OrderCase{"IndexEntryZeroFailsBeforeAnyRun", WithEntries(kTwoByTwo.Records(), 'A', 0, 3), "A",
                  "r1 r2 r3 r36 r37 Bad record number"},
        OrderCase{"ColumnPast32767WrapsAndFails", WithEntries(kTwoByTwo.Records(), 'A', 32766, 32767), "A",
                  "r1 r2 r3 r36 r37 r32766 L r32767 L Bad record number"},
        OrderCase{"NegativeColumnWordsReadNoWords", kDown.Records(), "A", "r1 r2 r3 r36 r37 "},
        OrderCase{"NegativeStepThatWrapsForEverEnds", WithEntries(kDown.Records(), 'A', 100, -32767), "AA",
                  "r1 r2 r3 r36 r37 r36 r37 "},
        OrderCase{"ColumnWordsZeroReadsNoWords",
                  TestFont{.columnWords = 0, .highestCode = 'B', .glyphs = {{'A', {1, 2}}}}.Records(), "A",
                  "r1 r2 r3 r36 r37 "}),
    testing::CaseName());

}  // namespace
}  // namespace velmo
