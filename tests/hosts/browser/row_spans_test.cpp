// Tests of what the page's host hands a frame: the rectangles of pixels that changed, and how
// they are fitted into the bridge's few slots.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "row_spans.h"
#include "test_support.h"

namespace velmo {

void PrintTo(const ChangedArea& area, std::ostream* out) {
  *out << "rows [" << area.first << ", " << area.end << ") columns [" << area.left << ", " << area.right << ")";
}

namespace {

// A 20x6 picture of zeros as shown, and the same with `changed` pixels (column, row) set to 1.
constexpr int kWidth = 20;
constexpr int kHeight = 6;

struct FindCase {
  const char* name;
  std::vector<std::pair<int, int>> changed;
  std::vector<RowSpan> listed;
  std::vector<ChangedArea> areas;
};

void PrintTo(const FindCase& testCase, std::ostream* out) { *out << testCase.name; }

class FindChangedAreasTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindChangedAreasTest, ListsOnlyTheChangedPixelsOfTheListedRows) {
  const FindCase& testCase = GetParam();
  const std::vector<std::uint8_t> shown(kWidth * kHeight, 0);
  std::vector<std::uint8_t> now = shown;
  for (const auto& [column, row] : testCase.changed) now[static_cast<std::size_t>(row * kWidth + column)] = 1;
  EXPECT_EQ(FindChangedAreas(shown.data(), now.data(), kWidth, testCase.listed), testCase.areas);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, FindChangedAreasTest,
    ::testing::Values(
        FindCase{"ListedRowsAsTheyWereGiveNothing", {}, {{0, 6}}, {}},
        FindCase{"OnePixelGivesItsOwnColumn", {{5, 2}}, {{0, 6}}, {{2, 3, 5, 6}}},
        // Each side of the eight-byte steps the comparison takes, and the last column.
        FindCase{"PixelsAtTheRowsEnds", {{0, 0}, {19, 0}}, {{0, 1}}, {{0, 1, 0, 20}}},
        FindCase{"ThePixelAfterTheFirstEightBytes", {{8, 1}}, {{1, 2}}, {{1, 2, 8, 9}}},
        FindCase{"TheLastPixelOfTheSecondEightBytes", {{15, 1}}, {{1, 2}}, {{1, 2, 15, 16}}},
        FindCase{"TheLastColumnAlone", {{19, 4}}, {{4, 5}}, {{4, 5, 19, 20}}},
        FindCase{"NeighbourRowsJoinWithTheColumnsOfBoth", {{2, 1}, {9, 2}}, {{0, 6}}, {{1, 3, 2, 10}}},
        FindCase{"AnUnchangedRowBetweenSplitsThem", {{2, 1}, {9, 3}}, {{0, 6}}, {{1, 2, 2, 3}, {3, 4, 9, 10}}},
        FindCase{"TouchingListedSpansJoin", {{4, 1}, {4, 2}}, {{1, 2}, {2, 3}}, {{1, 3, 4, 5}}},
        FindCase{"AChangeInARowNotListedIsNotSeen", {{4, 1}, {6, 4}}, {{3, 5}}, {{4, 5, 6, 7}}},
        FindCase{"UnchangedRowsOfAListedSpanAreLeftOut", {{7, 3}}, {{1, 5}}, {{3, 4, 7, 8}}}),
    testing::CaseName());

struct FitCase {
  const char* name;
  std::vector<ChangedArea> areas;
  std::size_t most;
  std::vector<ChangedArea> fitted;
};

void PrintTo(const FitCase& testCase, std::ostream* out) { *out << testCase.name; }

class FitChangedAreasTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitChangedAreasTest, JoinsAcrossTheSmallestGaps) {
  const FitCase& testCase = GetParam();
  EXPECT_EQ(FitChangedAreas(testCase.areas, testCase.most), testCase.fitted);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, FitChangedAreasTest,
    ::testing::Values(
        FitCase{"None", {}, 4, {}},
        FitCase{"FewerThanSlotsStayAsTheyAre", {{0, 2, 1, 3}, {10, 12, 5, 9}}, 4, {{0, 2, 1, 3}, {10, 12, 5, 9}}},
        FitCase{"AsManyAsSlotsStayAsTheyAre",
                {{0, 2, 0, 1}, {10, 12, 0, 1}, {20, 21, 0, 1}}, 3, {{0, 2, 0, 1}, {10, 12, 0, 1}, {20, 21, 0, 1}}},
        // Gaps of 8, 2 and 5 rows: the 2-row gap goes first, then the 5-row one; a joined area
        // takes the columns of both.
        FitCase{"OneOverJoinsTheNarrowestGap",
                {{0, 2, 0, 4}, {10, 12, 6, 8}, {14, 15, 2, 7}, {20, 30, 0, 1}}, 3,
                {{0, 2, 0, 4}, {10, 15, 2, 8}, {20, 30, 0, 1}}},
        FitCase{"TwoOverJoinTheTwoNarrowestGaps",
                {{0, 2, 0, 4}, {10, 12, 6, 8}, {14, 15, 2, 7}, {20, 30, 0, 1}}, 2, {{0, 2, 0, 4}, {10, 30, 0, 8}}},
        FitCase{"OneSlotCoversFromFirstToLast", {{3, 4, 9, 10}, {100, 101, 0, 2}, {200, 240, 5, 6}}, 1, {{3, 240, 0, 10}}},
        FitCase{"EqualGapsJoinTheFirst", {{0, 1, 0, 1}, {2, 3, 0, 1}, {4, 5, 0, 1}}, 2, {{0, 3, 0, 1}, {4, 5, 0, 1}}},
        FitCase{"NoSlotsNothing", {{0, 1, 0, 1}}, 0, {}}),
    testing::CaseName());

// Every other row of a 480-line picture changed: 240 areas into 32 slots cover every changed row.
TEST(FitChangedAreas, ManyAreasStillCoverEveryChangedPixel) {
  std::vector<ChangedArea> areas;
  for (int row = 0; row < 480; row += 2) areas.push_back({row, row + 1, row % 7, 10 + row % 5});
  const std::vector<ChangedArea> fitted = FitChangedAreas(areas, 32);
  ASSERT_EQ(fitted.size(), 32U);
  for (const ChangedArea& area : areas) {
    bool covered = false;
    for (const ChangedArea& slot : fitted) {
      covered = covered || (slot.first <= area.first && area.end <= slot.end && slot.left <= area.left && area.right <= slot.right);
    }
    EXPECT_TRUE(covered) << "row " << area.first;
  }
  for (std::size_t i = 1; i < fitted.size(); ++i) EXPECT_LT(fitted[i - 1].end, fitted[i].first);
}

}  // namespace
}  // namespace velmo
