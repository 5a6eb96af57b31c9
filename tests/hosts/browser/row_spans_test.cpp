// Tests of how the page's host fits a frame's runs of changed rows into the bridge's few slots.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <vector>

#include "row_spans.h"
#include "test_support.h"

namespace velmo {

void PrintTo(const RowSpan& span, std::ostream* out) { *out << "[" << span.first << ", " << span.end << ")"; }

namespace {

struct FitCase {
  const char* name;
  std::vector<RowSpan> spans;
  std::size_t most;
  std::vector<RowSpan> fitted;
};


void PrintTo(const FitCase& testCase, std::ostream* out) { *out << testCase.name; }

class FitRowSpansTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitRowSpansTest, JoinsAcrossTheSmallestGaps) {
  const FitCase& testCase = GetParam();
  EXPECT_EQ(FitRowSpans(testCase.spans, testCase.most), testCase.fitted);
}

INSTANTIATE_TEST_SUITE_P(
    Spans, FitRowSpansTest,
    ::testing::Values(
        FitCase{"None", {}, 4, {}},
        FitCase{"FewerThanSlotsStayAsTheyAre", {{0, 2}, {10, 12}}, 4, {{0, 2}, {10, 12}}},
        FitCase{"AsManyAsSlotsStayAsTheyAre", {{0, 2}, {10, 12}, {20, 21}}, 3, {{0, 2}, {10, 12}, {20, 21}}},
        // Gaps of 8, 2 and 5 rows: the 2-row gap goes first, then the 5-row one.
        FitCase{"OneOverJoinsTheNarrowestGap", {{0, 2}, {10, 12}, {14, 15}, {20, 30}}, 3, {{0, 2}, {10, 15}, {20, 30}}},
        FitCase{"TwoOverJoinTheTwoNarrowestGaps", {{0, 2}, {10, 12}, {14, 15}, {20, 30}}, 2, {{0, 2}, {10, 30}}},
        FitCase{"OneSlotCoversFromFirstToLast", {{3, 4}, {100, 101}, {200, 240}}, 1, {{3, 240}}},
        FitCase{"EqualGapsJoinTheFirst", {{0, 1}, {2, 3}, {4, 5}}, 2, {{0, 3}, {4, 5}}},
        FitCase{"NoSlotsNothing", {{0, 1}}, 0, {}}),
    testing::CaseName());

// Every other row of a 480-line picture changed: 240 runs into 32 slots cover every changed row.
TEST(FitRowSpans, ManyRunsStillCoverEveryChangedRow) {
  std::vector<RowSpan> spans;
  for (int row = 0; row < 480; row += 2) spans.push_back({row, row + 1});
  const std::vector<RowSpan> fitted = FitRowSpans(spans, 32);
  ASSERT_EQ(fitted.size(), 32U);
  for (const RowSpan& span : spans) {
    bool covered = false;
    for (const RowSpan& slot : fitted) covered = covered || (slot.first <= span.first && span.end <= slot.end);
    EXPECT_TRUE(covered) << "row " << span.first;
  }
  for (std::size_t i = 1; i < fitted.size(); ++i) EXPECT_LT(fitted[i - 1].end, fitted[i].first);
}

}  // namespace
}  // namespace velmo
