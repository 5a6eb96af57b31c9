// What keeps the terminal host bounded whatever the terminal says or sends: pictures of pixels
// only at whole-number scales within the room and the terminal's limit, symbols never finer
// than the picture's pixels, the largest picture the terminal names read from its answer, and
// overlong strings on input dropped in linear time with the key after them still a key.
#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <ostream>
#include <regex>
#include <string>

#include "display/display.h"
#include "display/modes.h"
#include "hosts/terminal/description/graphics_probe.h"
#include "hosts/terminal/input/keys.h"
#include "hosts/terminal/painters/graphics_layout.h"
#include "hosts/terminal/painters/painter_choice.h"
#include "test_support.h"

namespace velmo {
namespace {

struct ScaleCase {
  const char* name;
  int pictureWidth;
  int pictureHeight;
  int spaceWidth;
  int spaceHeight;
  ScaledPicture expected;  // on 8x16 cells of a 200x100 terminal
};

void PrintTo(const ScaleCase& testCase, std::ostream* out) { *out << testCase.name; }

class WholeScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(WholeScale, IsTheLargestThatFitsAsNearFourToThreeAsWholeNumbersGo) {
  const ScaleCase& c = GetParam();
  ScaledPicture expected = c.expected;
  if (expected.scaleX > 0) {  // a picture that fits carries the cells it is placed in
    expected.cellWidth = 8;
    expected.cellHeight = 16;
  }
  EXPECT_EQ(FitWholeScale(c.pictureWidth, c.pictureHeight, c.spaceWidth, c.spaceHeight, 4096, 8, 16, 100, 200), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WholeScale,
    ::testing::Values(
        // 640x480 once: 80 columns of 8, 30 rows of 16, centred in 200x100.
        ScaleCase{"ExactlyOnce", 640, 480, 640, 480, {1, 1, 640, 480, {35, 60, 30, 80}}},
        ScaleCase{"OnePixelShort", 640, 480, 639, 480, {}},
        ScaleCase{"TwiceWithRoomToSpare", 640, 480, 1300, 1000, {2, 2, 1280, 960, {20, 20, 60, 160}}},
        // Three times across has no room for three times down: twice keeps the shape.
        ScaleCase{"WiderRoomKeepsTheShape", 640, 480, 2000, 1000, {2, 2, 1280, 960, {20, 20, 60, 160}}},
        // 640x350 is shown at 4:3 (within 3%): its rows repeated unevenly to 480 or 960 (130 or
        // 260 of them once more), evenly four times under three times across (1920x1400, 2.9%).
        ScaleCase{"EgaOnceRowsRepeatedUnevenly", 640, 350, 700, 700, {1, 0, 640, 480, {35, 60, 30, 80}}},
        ScaleCase{"EgaTwiceAcrossRowsRepeatedUnevenly", 640, 350, 1280, 1050, {2, 0, 1280, 960, {20, 20, 60, 160}}},
        ScaleCase{"EgaThriceAcrossFourTimesDown", 640, 350, 1920, 1400, {3, 4, 1920, 1400, {6, 0, 88, 240}}},
        // Room for its own 350 rows but not for 480: no picture rather than a flattened one.
        ScaleCase{"EgaWithoutRoomForFourThree", 640, 350, 640, 479, {}},
        // The text mode's 720x400 likewise: 540 or 1080 rows.
        ScaleCase{"TextModeTwiceAcross", 720, 400, 1500, 1200, {2, 0, 1440, 1080, {16, 10, 68, 180}}},
        ScaleCase{"TextModeOnceWhereTwiceHasNoRoom", 720, 400, 1500, 1000, {1, 0, 720, 540, {33, 55, 34, 90}}},
        // Our own bound: never over 4096 pixels a side, however large the room.
        ScaleCase{"HugeRoomIsBounded", 640, 480, 1 << 30, 1 << 30, {6, 6, 3840, 2880, {0, 0, 180, 480}}}),
    testing::CaseName());

struct SymbolBoundCase {
  const char* name;
  int rows;
  int columns;
  int across;
  int down;
  CellBlock expected;
};

void PrintTo(const SymbolBoundCase& testCase, std::ostream* out) { *out << testCase.name; }

class SymbolBound : public ::testing::TestWithParam<SymbolBoundCase> {};

// 640x480 needs at most 640x240 half blocks or 320x160 sextants (of which 4:3 takes 320x120);
// larger terminals centre that.
TEST_P(SymbolBound, NeverFinerThanThePicturesPixels) {
  const SymbolBoundCase& c = GetParam();
  EXPECT_EQ(FitSymbolsInTerminal(c.rows, c.columns, 2.0, 640, 480, c.across, c.down), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SymbolBound,
    ::testing::Values(SymbolBoundCase{"SmallTerminalAsBefore", 60, 160, 1, 2, {0, 0, 60, 160}},
                      SymbolBoundCase{"HalfBlocksAt10000", 10000, 10000, 1, 2, {4880, 4680, 240, 640}},
                      SymbolBoundCase{"HalfBlocksAt65535", 65535, 65535, 1, 2, {32647, 32447, 240, 640}},
                      SymbolBoundCase{"SextantsAt65535", 65535, 65535, 2, 3, {32707, 32607, 120, 320}},
                      SymbolBoundCase{"OneCell", 1, 1, 1, 2, {0, 0, 1, 1}}),
    testing::CaseName());

// A width that symbols do not divide still gets its last, partly used column: 15 pixels in
// sextants two across need 8 columns, which at 4:3 on cells twice as high as wide take 3 rows.
TEST(SymbolBoundTest, APartColumnIsKept) {
  EXPECT_EQ(FitSymbolsInTerminal(100, 100, 2.0, 15, 12, 2, 3), (CellBlock{48, 46, 3, 8}));
}

// xterm names the largest sixel picture it shows when asked "CSI ? 2 ; 1 S".
TEST(LargestPictureAnswerTest, IsReadAndAFailedAnswerIsNot) {
  ProbeReplyParser parser;
  EXPECT_EQ(parser.Feed("\x1b[?2;0;1000;1000S\x1b[?62;4c"), "");
  EXPECT_EQ(parser.Abilities().graphicWidth, 1000);
  EXPECT_EQ(parser.Abilities().graphicHeight, 1000);
  ProbeReplyParser failed;
  EXPECT_EQ(failed.Feed("\x1b[?2;3;0S\x1b[?62;4c"), "");
  EXPECT_EQ(failed.Abilities().graphicWidth, 0);
  EXPECT_TRUE(failed.Abilities().answered);
}

// Named, a way that cannot show the adapter's largest mode (640x480) says why; auto never does.
TEST(NoRoomRefusalTest, SaysWhatDoesNotFitWhere) {
  GraphicsPainterChoice sixel(TerminalColourDepth::kTrueColour);
  sixel.Choose(TerminalGraphics::kSixel, TerminalAbilities{true, false, true, 6, 13, 0, 0}, false, 6, 13);
  EXPECT_EQ(sixel.NoRoomRefusal(25, 80),
            "sixel: a 640x480 picture does not fit in the terminal's 480x312 pixels (choose auto, blocks or sextants)");
  EXPECT_EQ(sixel.NoRoomRefusal(60, 160), "") << "960x767 pixels within xterm's 1000x1000";
  GraphicsPainterChoice limited(TerminalColourDepth::kTrueColour);
  limited.Choose(TerminalGraphics::kSixel, TerminalAbilities{true, false, true, 10, 20, 600, 600}, false, 10, 20);
  EXPECT_EQ(limited.NoRoomRefusal(60, 160),
            "sixel: the terminal shows pictures up to 600x600 pixels, and this one is 640x480 (choose auto, blocks or "
            "sextants)");
  GraphicsPainterChoice automatic(TerminalColourDepth::kTrueColour);
  automatic.Choose(TerminalGraphics::kAuto, TerminalAbilities{true, false, true, 6, 13, 0, 0}, false, 6, 13);
  EXPECT_EQ(automatic.Way(), PictureWay::kSixel);
  EXPECT_EQ(automatic.NoRoomRefusal(25, 80), "");
}

// A picture with room for its own rows but not for its 4:3 ones (mode 9's 640x350 shown
// 640x480) is refused for the room, whatever the terminal's largest picture.
TEST(NoRoomRefusalTest, AShortPictureIsMeasuredAtFourToThree) {
  GraphicsPainterChoice sixel(TerminalColourDepth::kTrueColour);
  sixel.Choose(TerminalGraphics::kSixel, TerminalAbilities{true, false, true, 8, 16, 1000, 1000}, false, 8, 16);
  Display display;
  display.SetMode(*FindMode(9));
  VisiblePicture picture;
  std::string out;
  sixel.Paint(testing::PictureOf(picture, display), 25, 80, out);
  // The note is drawn row after row from the top: the moves between its parts left out.
  const std::string note = std::regex_replace(out, std::regex("\x1b\\[[0-9;]*[Hm]"), "");
  EXPECT_EQ(note,
            "sixel: a 640x350 picture (640x480 at 4:3) does not fit in the terminal's 640x384 pixels (choose auto, "
            "blocks or sextants)");
}

struct FloodCase {
  const char* name;
  std::string opening;  // then a long run of 'a', then `closing`, then the key "q"
  std::string closing;
  bool quiet;  // the input goes quiet before the key (the string is dropped unterminated)
};

void PrintTo(const FloodCase& testCase, std::ostream* out) { *out << testCase.name; }

class InputFlood : public ::testing::TestWithParam<FloodCase> {};

double ThreadCpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// 4 MB fed as a terminal's reads bring them (256 bytes a time); the key after it arrives, and
// the decoder keeps nothing of the flood.
TEST_P(InputFlood, IsDroppedInLinearTimeAndTheKeyAfterItArrives) {
  const FloodCase& c = GetParam();
  TerminalKeyDecoder decoder;
  const std::string filler(256, 'a');
  // The decoder's own work, on this thread's CPU clock: a busy machine does not lengthen it.
  const double start = ThreadCpuSeconds();
  decoder.Feed(c.opening);
  for (int i = 0; i < 4 * 4096; ++i) decoder.Feed(filler);
  decoder.Feed(c.closing);
  if (c.quiet) decoder.FlushPending();
  decoder.Feed("q");
  decoder.FlushPending();
  const double took = ThreadCpuSeconds() - start;
  const std::vector<std::string> keys = decoder.TakeKeys();
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.back(), "q");
  EXPECT_LE(keys.size(), 2U) << "the flood is no keys (at most one unknown one)";
  EXPECT_FALSE(decoder.HasPending());
  EXPECT_LT(took, 5.0) << "seconds of CPU for 4 MB: not linear";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputFlood,
    ::testing::Values(FloodCase{"UnterminatedOsc", "\x1b]", "", true}, FloodCase{"UnterminatedDcs", "\x1bP", "", true},
                      FloodCase{"UnterminatedApc", "\x1b_", "", true}, FloodCase{"UnterminatedPm", "\x1b^", "", true},
                      FloodCase{"OscEndedByBel", "\x1b]", "\a", false},
                      FloodCase{"DcsEndedByStringTerminator", "\x1bP", "\x1b\\", false}),
    testing::CaseName());

// The string terminator's backslash in the next read still ends the dropped string.
TEST(InputFloodTest, AStringTerminatorSplitAcrossReadsEndsTheDroppedString) {
  TerminalKeyDecoder decoder;
  decoder.Feed("\x1b]" + std::string(10000, 'x') + "\x1b");
  decoder.Feed("\\q");
  decoder.FlushPending();
  EXPECT_EQ(decoder.TakeKeys(), std::vector<std::string>{"q"});
}

struct CutStringCase {
  const char* name;
  std::string opening;
  std::size_t length;   // of the string's body, which never gets its terminator
  std::size_t keys;     // before the "q" that follows once the input went quiet
};

void PrintTo(const CutStringCase& testCase, std::ostream* out) { *out << testCase.name; }

class CutString : public ::testing::TestWithParam<CutStringCase> {};

// A string that stops coming without its terminator: a short one is kept and becomes one unknown
// key when the input goes quiet; one past the 4096 bytes an answer of ours can take was dropped as
// it came and leaves nothing.
TEST_P(CutString, IsOneUnknownKeyWithinTheBoundAndNothingPastIt) {
  const CutStringCase& c = GetParam();
  TerminalKeyDecoder decoder;
  decoder.Feed(c.opening + std::string(c.length, 'a'));
  decoder.FlushPending();
  decoder.Feed("q");
  decoder.FlushPending();
  const std::vector<std::string> keys = decoder.TakeKeys();
  ASSERT_EQ(keys.size(), c.keys + 1);
  EXPECT_EQ(keys.back(), "q");
  EXPECT_FALSE(decoder.HasPending());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutString,
    ::testing::Values(CutStringCase{"ShortDcs", "\x1bP", 1000, 1}, CutStringCase{"ShortOsc", "\x1b]", 4000, 1},
                      CutStringCase{"DcsPastTheBound", "\x1bP", 4200, 0},
                      CutStringCase{"OscPastTheBound", "\x1b]", 5000, 0},
                      CutStringCase{"ApcPastTheBound", "\x1b_", 4200, 0},
                      CutStringCase{"PmPastTheBound", "\x1b^", 4200, 0},
                      CutStringCase{"SosPastTheBound", "\x1bX", 4200, 0}),
    testing::CaseName());

}  // namespace
}  // namespace velmo
