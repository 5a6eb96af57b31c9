// The painters' cursor moves: the shortest sequence for each kind of move, written out here, and
// every move of a small screen taken by libvterm to the cell it was meant for, from a known place
// and from the pending wrap after a row's last column.
#include <gtest/gtest.h>

#include <string>

#include "hosts/terminal/painters/cursor_moves.h"
#include "terminal_vterm.h"
#include "test_support.h"

namespace velmo {
namespace {

struct MoveCase {
  const char* name;
  CursorSpot from;
  CursorSpot to;
  const char* bytes;
};

void PrintTo(const MoveCase& testCase, std::ostream* out) { *out << testCase.name; }

class CursorMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(CursorMove, IsTheShortestSequence) {
  const MoveCase& c = GetParam();
  std::string out;
  AppendCursorMove(c.from, c.to, out);
  EXPECT_EQ(out, c.bytes);
  EXPECT_EQ(CursorMoveLength(c.from, c.to), static_cast<int>(out.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CursorMove,
    ::testing::Values(MoveCase{"StayingPut", {4, 9}, {4, 9}, ""},
                      MoveCase{"FromNowhere", {-1, -1}, {4, 9}, "\x1b[5;10H"},
                      MoveCase{"HomeFromNowhere", {-1, -1}, {0, 0}, "\x1b[H"},
                      MoveCase{"FirstColumnLeavesItOut", {-1, -1}, {4, 0}, "\x1b[5H"},
                      MoveCase{"FirstRowLeavesItOut", {-1, -1}, {0, 9}, "\x1b[;10H"},
                      MoveCase{"OneForward", {4, 9}, {4, 10}, "\x1b[C"},
                      MoveCase{"TwelveForward", {4, 90}, {4, 102}, "\x1b[12C"},
                      MoveCase{"ThreeBack", {4, 20}, {4, 17}, "\x1b[3D"},
                      MoveCase{"OneDown", {4, 9}, {5, 9}, "\x1b[B"},
                      MoveCase{"TwoUp", {4, 9}, {2, 9}, "\x1b[2A"},
                      MoveCase{"DiagonalByOne", {10, 10}, {11, 11}, "\x1b[B\x1b[C"},
                      MoveCase{"FarAwayIsAbsolute", {10, 10}, {150, 199}, "\x1b[151;200H"},
                      MoveCase{"PendingWrapSameRow", {4, -1}, {4, 9}, "\x1b[10G"},
                      MoveCase{"PendingWrapNextRowIsAbsolute", {4, -1}, {5, 4}, "\x1b[6;5H"},
                      MoveCase{"PendingWrapToTheFirstColumn", {4, -1}, {4, 0}, "\x1b[G"}),
    testing::CaseName());

// Every target of a 7x12 screen from every known start and from each row's pending wrap.
TEST(CursorMoves, TakeARealTerminalToTheirCell) {
  constexpr int kRows = 7;
  constexpr int kColumns = 12;
  for (int fromRow = 0; fromRow < kRows; ++fromRow) {
    for (int fromColumn = -1; fromColumn < kColumns; ++fromColumn) {
      for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
          testing::VirtualTerminal screen(kRows, kColumns);
          if (fromColumn < 0) {  // the row's last column written: the cursor waits to wrap
            screen.Feed("\x1b[" + std::to_string(fromRow + 1) + ";" + std::to_string(kColumns) + "H.");
          } else {
            screen.Feed("\x1b[" + std::to_string(fromRow + 1) + ";" + std::to_string(fromColumn + 1) + "H");
          }
          std::string move;
          AppendCursorMove(CursorSpot{fromRow, fromColumn}, CursorSpot{row, column}, move);
          screen.Feed(move + "X");
          ASSERT_EQ(screen.Cell(row, column).character, U'X')
              << "from " << fromRow << "," << fromColumn << " to " << row << "," << column << "\n"
              << screen.ScreenText();
        }
      }
    }
  }
}

}  // namespace
}  // namespace velmo
