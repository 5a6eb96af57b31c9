// The bytes the graphics painters write for a change, held against sequences written out here
// from the control sequences' own form: the way round a symbol is written, a gap written again, a
// cursor kept between paints; printed text over a picture; a sixel region of its changed cells
// only, its ground painted solid; a kitty region as a picture of its own over the page,
// replacing the one it covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/modes.h"
#include "display/visible_picture.h"
#include "hosts/terminal/painters/graphics_layout.h"
#include "hosts/terminal/painters/kitty_painter.h"
#include "hosts/terminal/painters/sixel_painter.h"
#include "hosts/terminal/painters/symbol_painter.h"
#include "hosts/terminal/printed_text/text_overlay.h"
#include "reference_values.h"
#include "test_support.h"

namespace velmo {
namespace {

constexpr char kUpperHalf[] = "\xE2\x96\x80";  // ▀
constexpr char kLowerHalf[] = "\xE2\x96\x84";  // ▄
constexpr char kWhiteInk[] = "\x1b[38;2;255;255;255m";
constexpr char kBlackGround[] = "\x1b[48;2;0;0;0m";

// Half blocks one source pixel a symbol pixel: `columns` cells in one row at the terminal's top
// left, painted from two rows of pixels.
class HalfBlockBytes : public ::testing::Test {
 protected:
  std::string Paint(const std::vector<std::uint8_t>& top, const std::vector<std::uint8_t>& bottom,
                    const std::vector<bool>* covered = nullptr) {
    pixels_ = top;
    pixels_.insert(pixels_.end(), bottom.begin(), bottom.end());
    const int columns = static_cast<int>(top.size());
    std::string out;
    painter_.Paint(SymbolSource{pixels_.data(), columns, 2, &testing::kVgaDefaultPalette, nullptr, covered},
                   CellBlock{0, 0, 1, columns}, out);
    return out;
  }
  TerminalSymbolPainter painter_{kHalfBlockShape, TerminalColourDepth::kTrueColour};
  std::vector<std::uint8_t> pixels_;
};

// Black over white is "▄" in white on black or "▀" in black on white; the white blank after it
// needs the white ground, so the second way is the shorter frame.
TEST_F(HalfBlockBytes, WritesACellTheWayRoundTheCellsAfterItNeed) {
  EXPECT_EQ(Paint({0, 15}, {15, 15}), std::string("\x1b[H\x1b[38;2;0;0;0;48;2;255;255;255m") + kUpperHalf + " ");
}

// Between two changed cells, two unchanged black blanks in the ground already set are 2 bytes
// written again, where the move over them ("ESC [ 2 C") is 4.
TEST_F(HalfBlockBytes, WritesAShortUnchangedGapAgainWhereThatIsShorterThanTheMove) {
  EXPECT_EQ(Paint({0, 0, 0, 0}, {0, 0, 0, 0}), std::string("\x1b[H") + kBlackGround + "    ");
  EXPECT_EQ(Paint({15, 0, 0, 15}, {0, 0, 0, 0}), std::string("\x1b[H") + kWhiteInk + kUpperHalf + "  " + kUpperHalf);
}

// A cell something else shows (text over the picture) is never written to cross a gap.
TEST_F(HalfBlockBytes, NeverWritesACoveredCellAgainToCrossAGap) {
  const std::vector<bool> covered{false, true, false, false};
  EXPECT_EQ(Paint({0, 0, 0, 0}, {0, 0, 0, 0}, &covered), std::string("\x1b[H") + kBlackGround + " \x1b[C  ");
  EXPECT_EQ(Paint({15, 0, 15, 0}, {0, 0, 0, 0}, &covered), std::string("\x1b[H") + kWhiteInk + kUpperHalf + "\x1b[C" + kUpperHalf);
}

// With 8 colours a bright colour is only ink (bold): the grey "▄" on black is written as it is so
// that the yellow "▀" after it needs only its foreground, never yellow as a ground (which shows as
// its dark half) though that would be shorter.
TEST_F(HalfBlockBytes, WithEightColoursNeverTakesABrightColourAsTheGround) {
  painter_ = TerminalSymbolPainter(kHalfBlockShape, TerminalColourDepth::k8);
  EXPECT_EQ(Paint({0, 14}, {7, 0}), std::string("\x1b[H\x1b[22;37;40m\xE2\x96\x84\x1b[1;33m") + kUpperHalf);
}

// The cursor stays where the last paint left it: the next change is a short move from there,
// until something else is said to have written (then a whole position and both colours).
TEST_F(HalfBlockBytes, MovesFromWhereTheLastPaintLeftTheCursor) {
  const std::vector<std::uint8_t> black(16, 0);
  Paint(black, black);
  std::vector<std::uint8_t> top = black;
  top[2] = 15;
  EXPECT_EQ(Paint(top, black), std::string("\x1b[3G") + kWhiteInk + kUpperHalf);
  top[12] = 15;
  EXPECT_EQ(Paint(top, black), std::string("\x1b[9C") + kUpperHalf) << "from column 4 to 13, shorter than \"ESC [ 1 3 G\"";
  top[15] = 15;
  painter_.ForgetColours();
  // Both ways cost the same from no known colours: the symbol as it is, black on white.
  EXPECT_EQ(Paint(top, black), std::string("\x1b[;16H\x1b[38;2;0;0;0;48;2;255;255;255m") + kLowerHalf);
}

// The characters printed in a graphics mode, white on black, as text over the picture: only the
// changed ones, an unchanged one between two written again where shorter than the move, the
// colours unknown at each paint's start (the picture's painter wrote before).
TEST(PrintedTextBytesTest, WritesOnlyChangedCharactersWithTheShortestMovesOverAFrame) {
  TerminalTextOverlay overlay(TerminalColourDepth::kTrueColour);
  constexpr CellBlock kBlock{0, 0, 10, 200};
  const auto text = [](int row, int column, const std::string& characters) {
    std::vector<PlacedCharacter> placed;
    for (std::size_t i = 0; i < characters.size(); ++i) {
      placed.push_back(PlacedCharacter{row, column + static_cast<int>(i), static_cast<std::uint8_t>(characters[i]), 15});
    }
    return placed;
  };
  const std::string white = "\x1b[38;2;255;255;255;48;2;0;0;0m";
  const auto paint = [&](const std::vector<PlacedCharacter>& placed) {
    std::string out;
    overlay.Paint(placed, testing::kVgaDefaultPalette, kBlock, 200, out);
    return out;
  };
  EXPECT_EQ(paint(text(2, 5, "12:34")), "\x1b[3;6H" + white + "12:34");
  EXPECT_EQ(paint(text(2, 5, "12:35")), "\x1b[3;10H" + white + "5");
  EXPECT_EQ(paint(text(2, 5, "13:46")), "\x1b[3;7H" + white + "3:46") << "the unchanged \":\" written again";
  // After the terminal's last column the cursor's column is not known: a whole position next.
  std::vector<PlacedCharacter> placed = text(2, 5, "13:46");
  placed.push_back(PlacedCharacter{2, 199, 'A', 15});
  placed.push_back(PlacedCharacter{3, 197, 'B', 15});
  EXPECT_EQ(paint(placed), "\x1b[3;200H" + white + "A\x1b[4;198HB");
}

// 640x480 once in cells of 8x16 pixels, the picture at the terminal's top left.
ScaledPicture PageFit() { return FitWholeScale(640, 480, 640, 480, 4096, 8, 16, 31, 80); }

TEST(SixelBytesTest, AChangeSendsItsCellsCornerToTheChangeWithTheColoursItUses) {
  Display display;
  VisiblePicture picture;
  display.SetMode(*FindMode(12));
  TerminalSixelPainter painter;
  std::string whole;
  painter.Paint(testing::PictureOf(picture, display), PageFit(), whole);
  ASSERT_EQ(whole.rfind("\x1b[H\x1bPq\"1;1;640;480", 0), 0U) << "the whole page first";
  display.PlotPixel(100, 37, 14);
  display.PlotPixel(300, 200, 14);
  std::string change;
  painter.Paint(testing::PictureOf(picture, display), PageFit(), change);
  // Pixels 96..100 of rows 32..37 (cell row 2, column 12): one band, black painted solid first
  // ("!5~"), the yellow pixel over it in the band's last row ("_" after four blanks). Far below,
  // a region of its own: 296..300 of rows 192..200 (cell row 12, column 37), two bands, black
  // still selected in the second.
  EXPECT_EQ(change,
            "\x1b[3;13H\x1bPq\"1;1;5;6#0;2;0;0;0#14;2;100;100;33#0!5~$#14!4?_\x1b\\"
            "\x1b[13;38H\x1bPq\"1;1;5;9#0;2;0;0;0#14;2;100;100;33#0!5~-!5F$#14!4?C\x1b\\");
}

// The colour line that would cost the most is the ground, counting that a colour still selected
// from the band before need not be selected again.
TEST(SixelBytesTest, EncodesEachBandWithItsCostliestColourAsTheGround) {
  std::vector<std::uint8_t> pixels(16 * 12, 4);
  pixels[3] = 1;  // band 1: colour 4 but one pixel of 1 in its top row
  // Band 2: colour 1 down to row 3 ("F") in columns 0-3, then alternately to row 2 ("B") and row 3;
  // colour 4 below, but for one pixel of colour 2 at the bottom of column 1. Colour 1's line
  // ("!4FBFBFBFBFBFB", 15 bytes) saves one byte less than colour 4's ("wWww{w{w{w{w{w{w", 16) as
  // the ground, and two more for its selection.
  for (int x = 0; x < 16; ++x) {
    const int colourRows = x < 4 || (x - 4) % 2 == 1 ? 3 : 2;
    for (int row = 0; row < colourRows; ++row) pixels[static_cast<std::size_t>((6 + row) * 16 + x)] = 1;
  }
  pixels[11 * 16 + 1] = 2;
  EXPECT_EQ(EncodeSixel(pixels, 16, 12, testing::kVgaDefaultPalette),
            "\x1bPq\"1;1;16;12#1;2;0;0;67#2;2;0;67;0#4;2;67;0;0"
            "#4!16~$#1???@-"                // band 1: ground 4 solid, the one pixel of 1 over it
            "!16~$#2?_$#4wWww{w{w{w{w{w{w"  // band 2: ground 1, still selected
            "\x1b\\");
}

// The base64 of a kitty picture's chunks as the PNG's bytes, and the first chunk's keys.
struct KittySend {
  std::string keys;
  std::string png;
};

KittySend ReadKitty(const std::string& out) {
  KittySend send;
  std::string payload;
  for (std::size_t at = 0; (at = out.find("\x1b_G", at)) != std::string::npos;) {
    const std::size_t data = out.find(';', at) + 1;
    if (send.keys.empty()) send.keys = out.substr(at + 3, data - at - 4);
    const std::size_t end = out.find("\x1b\\", data);
    payload += out.substr(data, end - data);
    at = end;
  }
  send.png = payload;
  return send;
}

TEST(KittyBytesTest, AChangeIsAPictureOfItsOwnAtItsPixelReplacingTheOneItCovers) {
  Display display;
  VisiblePicture picture;
  display.SetMode(*FindMode(12));
  TerminalKittyPainter painter;
  std::string whole;
  painter.Paint(testing::PictureOf(picture, display), PageFit(), whole);
  EXPECT_EQ(ReadKitty(whole).keys, "a=T,f=100,i=1,q=2,C=1,m=0") << "the page, image 1";

  display.FillRect(100, 37, 103, 40, 14);  // 4x4 pixels from the fifth pixel of cell (2, 12), its sixth row
  std::string change;
  painter.Paint(testing::PictureOf(picture, display), PageFit(), change);
  ASSERT_EQ(change.rfind("\x1b[3;13H", 0), 0U);
  EXPECT_EQ(ReadKitty(change).keys, "a=T,f=100,i=2,q=2,C=1,X=4,Y=5,m=0");

  display.FillRect(100, 37, 103, 40, 12);  // the same pixels again: image 2 replaced, none deleted
  std::string again;
  painter.Paint(testing::PictureOf(picture, display), PageFit(), again);
  EXPECT_EQ(ReadKitty(again).keys, "a=T,f=100,i=2,q=2,C=1,X=4,Y=5,m=0");
  EXPECT_EQ(again.find("a=d"), std::string::npos);

  display.PlotPixel(500, 400, 9);  // elsewhere: a new picture
  std::string elsewhere;
  painter.Paint(testing::PictureOf(picture, display), PageFit(), elsewhere);
  EXPECT_EQ(ReadKitty(elsewhere).keys, "a=T,f=100,i=3,q=2,C=1,X=4,m=0");
}

// Pictures over the page that would hold more pixels than the page: the page again instead, the
// others deleted, so the terminal never keeps more than twice the page.
TEST(KittyBytesTest, SendsThePageAgainBeforeItsChangesOutgrowIt) {
  Display display;
  VisiblePicture picture;
  display.SetMode(*FindMode(12));
  TerminalKittyPainter painter;
  std::string out;
  painter.Paint(testing::PictureOf(picture, display), PageFit(), out);
  display.FillRect(0, 0, 639, 239, 1);
  out.clear();
  painter.Paint(testing::PictureOf(picture, display), PageFit(), out);
  EXPECT_EQ(ReadKitty(out).keys.find("i=2,"), 10U) << ReadKitty(out).keys;
  display.FillRect(0, 240, 639, 479, 2);
  out.clear();
  painter.Paint(testing::PictureOf(picture, display), PageFit(), out);
  EXPECT_EQ(ReadKitty(out).keys.find("i=3,"), 10U) << "two halves: the page's pixels, not more";
  display.FillRect(0, 200, 639, 279, 4);
  out.clear();
  painter.Paint(testing::PictureOf(picture, display), PageFit(), out);
  EXPECT_EQ(out.rfind("\x1b_Ga=d,d=A,q=2\x1b\\\x1b[H", 0), 0U) << "the pictures deleted, the page placed: " << out.substr(0, 40);
  EXPECT_EQ(ReadKitty(out.substr(out.find("\x1b[H"))).keys.rfind("a=T,f=100,i=1,q=2,C=1,", 0), 0U);
}

}  // namespace
}  // namespace velmo
