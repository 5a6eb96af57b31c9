// The three screen modes as the programs' documentation gives them, checked through the
// operations: pixels, text rows and columns, pages, and the colours a new mode sets.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "errors.h"
#include "graphics.h"
#include "screen.h"
#include "test_support.h"

namespace velmo {
namespace {

struct ModeRow {
  const char* name;
  Int16 mode;
  int width;  // 0: no pixels
  int height;
  int textRows;
  int pages;
  int foreground;
  int background;
};

void PrintTo(const ModeRow& row, std::ostream* out) { *out << row.name; }

// Mode 0: 80x25 text, pages 0 to 7, 7 on 0. Mode 9: 640x350, 80x25 text in 8x14 cells, pages 0
// and 1, 15 on 0. Mode 12: 640x480, 80x30 text in 8x16 cells, page 0, 15 on 0.
constexpr ModeRow kModes[] = {{"Text", 0, 0, 0, 25, 8, 7, 0},
                              {"Mode9", 9, 640, 350, 25, 2, 15, 0},
                              {"Mode12", 12, 640, 480, 30, 1, 15, 0}};

bool Ends(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const ProgramError&) {
    return true;
  }
  return false;
}

class Modes : public ::testing::TestWithParam<ModeRow> {};

TEST_P(Modes, HaveTheirPixelsTextPagesAndColours) {
  const ModeRow& m = GetParam();
  testing::HeadlessMachine machine;
  SetScreenMode(m.mode == 0 ? Int16{12} : Int16{0});  // so that the mode is set anew
  SetScreenMode(m.mode);
  EXPECT_EQ(machine.display().foreground, m.foreground);
  EXPECT_EQ(machine.display().background, m.background);
  EXPECT_FALSE(Ends([&] { LocateCursor(static_cast<Int16>(m.textRows), 80); }));
  EXPECT_TRUE(Ends([&] { LocateCursor(static_cast<Int16>(m.textRows + 1), 1); }));
  EXPECT_TRUE(Ends([] { LocateCursor(0, 1); }));
  EXPECT_TRUE(Ends([] { LocateCursor(1, 81); }));
  EXPECT_FALSE(Ends([&] { SetScreenMode(m.mode, static_cast<Int16>(m.pages - 1), static_cast<Int16>(m.pages - 1)); }));
  EXPECT_TRUE(Ends([&] { SetScreenMode(m.mode, static_cast<Int16>(m.pages), 0); }));
  EXPECT_TRUE(Ends([&] { SetScreenMode(m.mode, 0, static_cast<Int16>(m.pages)); }));
  SetScreenMode(m.mode, 0, 0);
  if (m.width == 0) {
    EXPECT_TRUE(Ends([] { ReadPixel(0, 0); }));
    return;
  }
  const auto right = static_cast<Int16>(m.width - 1), bottom = static_cast<Int16>(m.height - 1);
  EXPECT_EQ(ReadPixel(right, bottom), 0);
  EXPECT_EQ(ReadPixel(static_cast<Int16>(m.width), 0), -1);
  EXPECT_EQ(ReadPixel(0, static_cast<Int16>(m.height)), -1);
  EXPECT_EQ(ReadPixel(-1, 0), -1);
  EXPECT_EQ(ReadPixel(0, -1), -1);
}

INSTANTIATE_TEST_SUITE_P(Table, Modes, ::testing::ValuesIn(kModes), testing::CaseName());

}  // namespace
}  // namespace velmo
