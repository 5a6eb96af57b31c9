// Full-resolution pictures in the terminal: the probe's reply parser, the choice of the way to
// draw, and the sixel and kitty encodings decoded back to the picture they must show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>

#include "display/display.h"
#include "hosts/terminal/description/graphics_probe.h"
#include "hosts/terminal/painters/kitty_painter.h"
#include "hosts/terminal/painters/painter_choice.h"
#include "hosts/terminal/painters/sixel_painter.h"
#include "hosts/terminal/description/type.h"
#include "display/page_image.h"
#include "display/modes.h"
#include "test_support.h"

namespace velmo {
namespace {

// One terminal's answer and what the parser must make of it. The cases fill the fields by
// position, so the order here matters. In the abilities that order is answered, kitty, sixel, cell
// width, cell height.
struct ReplyCase {
  const char* name;
  std::vector<std::string> pieces;  // as the reads bring them
  std::string passed;
  TerminalAbilities abilities;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the case
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const ReplyCase& testCase, std::ostream* out) { *out << testCase.name; }

class ProbeReplies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ProbeReplies, AreRecognisedAndEverythingElsePassesOn) {
  ProbeReplyParser parser;
  std::string passed;
  // One parser takes the pieces in order, because a reply may begin in one read and end in a later
  // one: "\x1b[?6", "2;4", "c" is a single reply. What Feed returns is the input that belongs to
  // no reply.
  for (const std::string& piece : GetParam().pieces) passed += parser.Feed(piece);
  // Taken only after the last piece: a sequence still open then can no longer become a reply, so
  // its bytes count as typed input. For "a\x1b[" the whole text must come back.
  passed += parser.TakeUnfinished();
  const TerminalAbilities& got = parser.Abilities();
  const TerminalAbilities& expected = GetParam().abilities;
  EXPECT_EQ(passed, GetParam().passed);
  EXPECT_EQ(got.answered, expected.answered);
  EXPECT_EQ(got.kitty, expected.kitty);
  EXPECT_EQ(got.sixel, expected.sixel);
  EXPECT_EQ(got.cellWidth, expected.cellWidth);
  EXPECT_EQ(got.cellHeight, expected.cellHeight);
}

// The cell report gives the height before the width: "\x1b[6;20;10t" is a cell 10 wide and 20
// high. In the attributes only a whole parameter 4 means sixel, so 14 does not count. An arrow
// key, "\x1b[A", starts like a reply and must still be passed on, in its place among the other
// keys.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProbeReplies,
    ::testing::Values(
        ReplyCase{"Kitty", {"\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;22c"}, "", {true, true, false, 10, 20}},
        ReplyCase{"KittyRefusesTheQuery", {"\x1b_Gi=31;EINVAL:bad\x1b\\\x1b[?62c"}, "", {true, false, false, 0, 0}},
        ReplyCase{"SixelInAttributes", {"\x1b[?63;1;2;4;6;9c"}, "", {true, false, true, 0, 0}},
        ReplyCase{"FourAsPartOfANumberIsNotSixel", {"\x1b[?64;14c"}, "", {true, false, false, 0, 0}},
        ReplyCase{"SplitAcrossReads", {"\x1b[?6", "2;4", "c"}, "", {true, false, true, 0, 0}},
        ReplyCase{"KeysTypedMeanwhile", {"q\x1b[A\x1b[?1;2cx"}, "q\x1b[Ax", {true, false, false, 0, 0}},
        ReplyCase{"Silence", {}, "", {false, false, false, 0, 0}},
        ReplyCase{"UnfinishedIsHandedBack", {"a\x1b["}, "a\x1b[", {false, false, false, 0, 0}}),
    testing::CaseName());

// A terminal that never answers, and an end asked for meanwhile (Ctrl+C): the wait for the answer
// ends then, not at its timeout. Were it to wait, the suite's own timeout would fail the test.
TEST(ProbeWait, EndsOnceAnEndIsAskedFor) {
  // Two pipes stand in for the terminal and for the request to end. The write end of the input
  // stays open during the call, so the reader meets no end of file that could finish the wait
  // instead.
  int input[2] = {-1, -1};
  int stop[2] = {-1, -1};
  ASSERT_EQ(::pipe(input), 0);
  ASSERT_EQ(::pipe(stop), 0);
  ASSERT_EQ(::write(input[1], "q", 1), 1);  // a key, typed before the end
  // Written before the call, so the stop descriptor is readable from the start and the test needs
  // no second thread.
  ASSERT_EQ(::write(stop[1], "!", 1), 1);
  const TerminalReader read = [&](char* buffer, std::size_t size) -> long { return ::read(input[0], buffer, size); };
  std::string typed;
  // Ten minutes is far beyond any test's patience, so a return in good time can only come from the
  // stop descriptor.
  const TerminalAbilities abilities = ReadProbeReplies(input[0], read, std::chrono::minutes(10), typed, stop[0]);
  EXPECT_FALSE(abilities.answered);
  for (const int descriptor : {input[0], input[1], stop[0], stop[1]}) ::close(descriptor);
}

// The cell size is given twice: once as the terminal reported it, in the abilities, and once as
// the size handed to Choose. AutoSixel has 0x0 in the first and 9x18 in the second, and still gets
// sixel.
struct ChoiceCase {
  const char* name;
  TerminalGraphics setting;
  TerminalAbilities abilities;
  bool drawsSextants;
  int cellWidth;
  int cellHeight;
  PictureWay way;
};

void PrintTo(const ChoiceCase& testCase, std::ostream* out) { *out << testCase.name; }

class PictureChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(PictureChoice, FollowsTheSettingAndTheTerminal) {
  const ChoiceCase& c = GetParam();
  GraphicsPainterChoice picture(TerminalColourDepth::kTrueColour);
  picture.Choose(c.setting, c.abilities, c.drawsSextants, c.cellWidth, c.cellHeight);
  EXPECT_EQ(picture.Way(), c.way);
}

// Under auto the order is kitty, sixel, sextants, blocks: AutoKitty offers the first three and
// gets kitty, AutoSixel could also draw sextants and gets sixel. Sixel without a known cell size
// is passed over. A way asked for by name is taken as it is, even with no abilities and no cell
// size; refusing it is the work of GraphicsRefusal, tested below.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureChoice,
    ::testing::Values(
        ChoiceCase{"AutoKitty", TerminalGraphics::kAuto, {true, true, true, 10, 20}, true, 10, 20, PictureWay::kKitty},
        ChoiceCase{"AutoSixel", TerminalGraphics::kAuto, {true, false, true, 0, 0}, true, 9, 18, PictureWay::kSixel},
        ChoiceCase{"AutoSixelOfUnknownPixels", TerminalGraphics::kAuto, {true, false, true, 0, 0}, false, 0, 0, PictureWay::kBlocks},
        ChoiceCase{"AutoSextantsWhereDrawn", TerminalGraphics::kAuto, {true, false, false, 0, 0}, true, 0, 0, PictureWay::kSextants},
        ChoiceCase{"AutoSilence", TerminalGraphics::kAuto, {}, false, 0, 0, PictureWay::kBlocks},
        ChoiceCase{"BlocksAsked", TerminalGraphics::kBlocks, {true, true, true, 10, 20}, true, 10, 20, PictureWay::kBlocks},
        ChoiceCase{"SextantsAsked", TerminalGraphics::kSextants, {}, false, 0, 0, PictureWay::kSextants},
        ChoiceCase{"SixelAsked", TerminalGraphics::kSixel, {}, false, 0, 0, PictureWay::kSixel},
        ChoiceCase{"KittyAsked", TerminalGraphics::kKitty, {}, false, 0, 0, PictureWay::kKitty}),
    testing::CaseName());

// The terminal is described by its TERM and TMUX values, a null tmux standing for a variable that
// is not set.
struct RefusalCase {
  const char* name;
  TerminalGraphics setting;
  const char* term;
  const char* tmux;
  TerminalAbilities abilities;
  const char* refusal;  // a part of it; "" for none
};

void PrintTo(const RefusalCase& testCase, std::ostream* out) { *out << testCase.name; }

class GraphicsRefusals : public ::testing::TestWithParam<RefusalCase> {};

// A way asked for by name is refused only where the terminal is known not to show it.
TEST_P(GraphicsRefusals, NameWhyTheWayCannotBeHad) {
  const RefusalCase& c = GetParam();
  const std::string refusal = GraphicsRefusal(c.setting, DescribeTerminal(c.term, nullptr, c.tmux, nullptr), c.abilities);
  // An empty expectation needs its own comparison: find("") succeeds at position 0 of any text, so
  // the search below would accept every refusal.
  if (*c.refusal == '\0') {
    EXPECT_EQ(refusal, "");
  } else {
    EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
  }
}

// The terminal answered and named neither kind of picture. This differs from {}, which is silence:
// for sixel in a plain xterm this one is refused and silence is not.
constexpr TerminalAbilities kPlainAnswer{true, false, false, 0, 0};

// Some refusals need no answer at all: screen for sixel, tmux for kitty and the Linux console for
// sextants are refused on the description alone, with empty abilities. Sixel in tmux is refused
// here because of the answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphicsRefusals,
    ::testing::Values(
        RefusalCase{"SixelInTmux", TerminalGraphics::kSixel, "tmux-256color", "/tmp/t,1,0", kPlainAnswer, "sixel: the terminal (tmux) answered"},
        RefusalCase{"SixelAnsweredNo", TerminalGraphics::kSixel, "xterm", nullptr, kPlainAnswer, "shows no sixel pictures"},
        RefusalCase{"SixelAnsweredYes", TerminalGraphics::kSixel, "xterm", nullptr, {true, false, true, 0, 0}, ""},
        RefusalCase{"SixelSilence", TerminalGraphics::kSixel, "xterm", nullptr, {}, ""},
        RefusalCase{"SixelInScreen", TerminalGraphics::kSixel, "screen", nullptr, {}, "screen does not pass"},
        RefusalCase{"KittyInTmux", TerminalGraphics::kKitty, "xterm", "/tmp/t,1,0", {}, "tmux does not pass kitty"},
        RefusalCase{"KittyAnsweredNo", TerminalGraphics::kKitty, "xterm", nullptr, kPlainAnswer, "shows no kitty pictures"},
        RefusalCase{"KittyAnsweredYes", TerminalGraphics::kKitty, "xterm", nullptr, {true, true, false, 0, 0}, ""},
        RefusalCase{"SextantsOnTheLinuxConsole", TerminalGraphics::kSextants, "linux", nullptr, {}, "Linux console"},
        RefusalCase{"SextantsInTmux", TerminalGraphics::kSextants, "tmux-256color", "/tmp/t,1,0", {}, ""},
        RefusalCase{"BlocksAnywhere", TerminalGraphics::kBlocks, "linux", nullptr, {}, ""}),
    testing::CaseName());

// A sixel decoder: colour selection, repeats, carriage return and line feed.
std::vector<std::uint8_t> DecodeSixel(const std::string& sixel, int& width, int& height) {
  // The first 'q' ends the introducer of the sequence; the picture's own data starts right after
  // it.
  const std::size_t start = sixel.find('q');
  std::size_t at = start + 1;
  // The raster attributes: a pixel aspect of 1:1, then width and height. The buffer is sized from
  // them, so they must be read before any pixel.
  EXPECT_EQ(std::sscanf(sixel.c_str() + at, "\"1;1;%d;%d", &width, &height), 2);
  // 0xFF is no colour of the sixteen used here, so a pixel the encoder never painted shows up as a
  // difference.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height), 0xFF);
  // The position kept between commands: the column, the top row of the current band of six, and
  // the colour that data characters paint in.
  int x = 0, band = 0, colour = 0;
  while (at < sixel.size() && sixel[at] != '\x1b') {
    const char c = sixel[at];
    // Steps over the raster attributes already read above. None of these characters can be picture
    // data, which runs from '?' (63) to '~' (126).
    if (c == '"' || c == ';' || std::isdigit(static_cast<unsigned char>(c))) {
      ++at;
    } else if (c == '#') {
      // Both "#1" and the definition "#1;2;0;0;67" make colour 1 the current one.
      colour = std::atoi(sixel.c_str() + at + 1);
      at = sixel.find_first_not_of("0123456789", at + 1);
      // A semicolon means a definition: its colour values are skipped up to the next command or
      // data character, since the decoder gives back palette indices and not colours.
      if (sixel[at] == ';') at = sixel.find_first_of("#$-!?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~\x1b", at);
    } else if (c == '$') {
      // Back to the left edge of the same band, so that another colour can be laid over it. Bits
      // that are clear leave the pixels painted before as they were.
      x = 0;
      ++at;
    } else if (c == '-') {
      x = 0;
      band += 6;
      ++at;
    } else {
      int repeat = 1;
      // "!14~" stands for fourteen '~' in a row. After the count, the position is on the character
      // to repeat, which the code below reads as it does a single one.
      if (c == '!') {
        repeat = std::atoi(sixel.c_str() + at + 1);
        at = sixel.find_first_not_of("0123456789", at + 1);
      }
      // Six pixels one above the other, the lowest bit at the top: '@' is 64 - 63 = 1, the top
      // pixel alone, and '~' is 126 - 63 = 63, all six.
      const int bits = sixel[at++] - 63;
      for (int r = 0; r < repeat; ++r, ++x) {
        for (int bit = 0; bit < 6; ++bit) {
          // The last band may reach below the picture: with 20 rows it starts at 18 and only its
          // bits 0 and 1 have a row. Without the width check a run too long would spill into the
          // next row.
          if ((bits & (1 << bit)) != 0 && band + bit < height && x < width) {
            pixels[static_cast<std::size_t>((band + bit) * width + x)] = static_cast<std::uint8_t>(colour);
          }
        }
      }
    }
  }
  return pixels;
}

TEST(SixelTest, EncodesEveryPixelInItsPaletteColour) {
  const int width = 37, height = 20;  // bands of six with a short last one, odd runs
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
  for (int y = 0; y < height; ++y) {
    // Blocks five columns wide and three rows high, so a band of six rows holds several colours in
    // each column group and must be drawn in several passes. The pixel at 12,7 gets 12 / 5 + 7 / 3
    // = 4.
    for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>((x / 5 + y / 3) % 16);
  }
  // Row 7 is the second row of the second band, so the run lies inside a band and shares its
  // columns with other colours.
  for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(7 * width + x)] = 9;  // a long run
  const std::string sixel = EncodeSixel(pixels, width, height, kStandardPalette);
  EXPECT_EQ(sixel.rfind("\x1bP", 0), 0U);
  EXPECT_EQ(sixel.substr(sixel.size() - 2), "\x1b\\");
  // The 2 selects red, green and blue as parts of 100, so colour 1 is a blue of 67 percent.
  EXPECT_NE(sixel.find("#1;2;0;0;67"), std::string::npos) << "colour 1 as percentages";
  int decodedWidth = 0, decodedHeight = 0;
  EXPECT_EQ(DecodeSixel(sixel, decodedWidth, decodedHeight), pixels);
  EXPECT_EQ(decodedWidth, width);
  EXPECT_EQ(decodedHeight, height);
}

// A region of a picture scaled three times across, starting and ending inside a picture pixel:
// the cut pixels are as wide as the region holds of them, rows repeated as the fit says.
TEST(SixelTest, EncodesARegionCutInsideScaledPixels) {
  const int width = 6, height = 4;  // shown 18x6: screen row y repeats picture row y * 4 / 6
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
  // Steps of 7 modulo 16 give neighbours different colours, 7 apart along a row and 10 apart down
  // a column, so a pixel taken from the wrong place is noticed.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 % 16);
  // The right and bottom edges are exclusive: 13 - 4 = 9 columns and 6 - 1 = 5 rows, the size the
  // sixel must declare.
  const PixelBox box{4, 1, 13, 6};  // screen columns 4..12: picture columns 1 (two of its three), 2, 3, 4 (one)
  const std::string sixel = EncodeSixel(pixels, width, height, kStandardPalette, 3, 6, box);
  int decodedWidth = 0, decodedHeight = 0;
  const std::vector<std::uint8_t> decoded = DecodeSixel(sixel, decodedWidth, decodedHeight);
  ASSERT_EQ(decodedWidth, 9);
  ASSERT_EQ(decodedHeight, 5);
  // Worked out by hand from y * 4 / 6 rounded down: row 2 gives 8 / 6 = 1, row 4 gives 16 / 6 = 2.
  constexpr int kPictureRowOfScreenRow[] = {0, 0, 1, 2, 2, 3};
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 9; ++x) {
      // The decoded picture starts at the box's corner, so its position is added back before the
      // scale is undone: x = 1 is screen column 5 and picture column 1, x = 2 is screen column 6
      // and picture column 2.
      const int pictureRow = kPictureRowOfScreenRow[1 + y], pictureColumn = (4 + x) / 3;
      EXPECT_EQ(decoded[static_cast<std::size_t>(y * 9 + x)], pixels[static_cast<std::size_t>(pictureRow * width + pictureColumn)])
          << "screen pixel " << 4 + x << "," << 1 + y;
    }
  }
}

// Every pixel of the page repeated twice across and down, none lost or blended.
TEST(SixelTest, ThePainterSendsThePageAtItsWholeNumberScaleAndOnlyChanges) {
  Display display;
  VisiblePicture picture;
  display.SetMode(*FindMode(12));
  // Both corners belong to the rectangle: it covers page rows 0 to 239, which is the upper half
  // and becomes screen rows 0 to 479.
  display.FillRect(0, 0, 639, 239, 1);
  display.PlotPixel(5, 300, 14);
  TerminalSixelPainter painter;
  // The block is first row, first column, rows, columns: 160 cells of 8 pixels make 1280 across
  // and 60 of 16 make 960 down.
  const ScaledPicture fit{2, 2, 1280, 960, CellBlock{1, 2, 60, 160}};
  std::string out;
  painter.Paint(testing::PictureOf(picture, display), fit, out);
  // The block counts from 0 and the cursor sequence from 1, so row 1, column 2 becomes "2;3".
  ASSERT_EQ(out.rfind("\x1b[2;3H", 0), 0U) << "placed at the block";
  int width = 0, height = 0;
  const std::vector<std::uint8_t> pixels = DecodeSixel(out.substr(out.find("\x1bP")), width, height);
  ASSERT_EQ(width, 1280);
  ASSERT_EQ(height, 960);
  EXPECT_EQ(pixels[0], 1);
  // The last blue pixel and, below, the first one of the next row: the edge between the halves
  // must fall exactly at twice page row 240.
  EXPECT_EQ(pixels[static_cast<std::size_t>(479 * 1280 + 1279)], 1);
  EXPECT_EQ(pixels[static_cast<std::size_t>(480 * 1280)], 0);
  // Page pixel 5,300 covers screen columns 10 and 11 of rows 600 and 601.
  for (const int at : {600 * 1280 + 10, 600 * 1280 + 11, 601 * 1280 + 10, 601 * 1280 + 11}) {
    EXPECT_EQ(pixels[static_cast<std::size_t>(at)], 14) << "the lone pixel, twice across and down";
  }
  // The neighbours just right of and just below the doubled pixel must keep the background, so it
  // is not widened further.
  EXPECT_EQ(pixels[static_cast<std::size_t>(600 * 1280 + 12)], 0);
  EXPECT_EQ(pixels[static_cast<std::size_t>(602 * 1280 + 10)], 0);
  std::string again;
  // The same painter with the page unchanged: it compares with what it sent before, so a fresh
  // string must stay empty.
  painter.Paint(testing::PictureOf(picture, display), fit, again);
  EXPECT_TRUE(again.empty());
}

// Decodes the base64 text of a kitty picture, stopping at the padding or at the first character
// outside the alphabet.
std::string DecodeBase64(const std::string& text) {
  std::string out;
  std::uint32_t group = 0;
  int bits = 0;
  for (const char c : text) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* found = std::strchr(digits, c);
    if (c == '=' || found == nullptr) break;
    // Each character adds six bits, and a byte goes out once eight are there. "TW" is 19 and 22:
    // 19 * 64 + 22 = 1238 holds twelve bits, 1238 >> 4 = 77 is 'M', and four bits wait for the
    // next character. Older bits shifted out of the top are no longer needed.
    group = group << 6 | static_cast<std::uint32_t>(found - digits);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>(group >> bits & 0xFF);
    }
  }
  return out;
}

TEST(KittyTest, SendsThePageAsAPngPlacedOverTheBlockInChunks) {
  Display display;
  VisiblePicture picture;
  display.SetMode(*FindMode(9));
  display.FillRect(100, 50, 300, 200, 14);
  TerminalKittyPainter painter;
  std::string out;
  // 640x350 once across and down: 80 cells of 8 pixels by 22 of 16.
  const ScaledPicture fit{1, 1, 640, 350, CellBlock{0, 5, 22, 80}};
  painter.Paint(testing::PictureOf(picture, display), fit, out);
  // Row 0 is the terminal's first row, whose number is left out as the default; column 5 is
  // written as 6.
  ASSERT_EQ(out.rfind("\x1b[;6H", 0), 0U) << "placed at the block";
  std::string payload;
  std::size_t at = 0;
  bool first = true;
  // Each chunk is "\x1b_G", its keys, a semicolon, the data and "\x1b\\". The search goes on from
  // the end of the chunk before.
  while ((at = out.find("\x1b_G", at)) != std::string::npos) {
    const std::size_t data = out.find(';', at) + 1;
    const std::size_t end = out.find("\x1b\\", data);
    // The keys begin after the three characters of the introducer and end before the semicolon:
    // for "\x1b_Gm=1;" data is 7 and the length 7 - 0 - 4 = 3, "m=1".
    const std::string keys = out.substr(at + 3, data - at - 4);
    // Only the first chunk says what is sent and how: a=T transmits and shows it at once, f=100
    // means PNG.
    if (first) {
      EXPECT_NE(keys.find("a=T,f=100"), std::string::npos) << keys;
      EXPECT_EQ(keys.find("c="), std::string::npos) << "shown in its own pixels, unscaled: " << keys;
      first = false;
    }
    // The kitty protocol allows at most 4096 bytes of encoded data in a chunk.
    EXPECT_LE(end - data, 4096U);
    // The chunks are joined before decoding, as together they are one base64 text.
    payload += out.substr(data, end - data);
    at = end;
  }
  const std::string folder = testing::MakeTempDirectory("kitty");
  std::FILE* file = std::fopen((folder + "/picture.png").c_str(), "wb");
  const std::string png = DecodeBase64(payload);
  std::fwrite(png.data(), 1, png.size(), file);
  // Closed before the picture is read back, since the last bytes may still be in the stream's
  // buffer.
  std::fclose(file);
  const IndexedImage image = testing::ReadIndexedPng(folder + "/picture.png");
  EXPECT_EQ(image.pixels, RenderVisiblePage(display).pixels);

  std::string again;
  painter.Paint(testing::PictureOf(picture, display), fit, again);
  EXPECT_TRUE(again.empty()) << "unchanged: nothing sent";
}

// The PNG a kitty picture carries, as colour indices.
IndexedImage KittyPicture(const std::string& out, const std::string& folderName) {
  std::string payload;
  for (std::size_t at = 0; (at = out.find("\x1b_G", at)) != std::string::npos;) {
    const std::size_t data = out.find(';', at) + 1;
    const std::size_t end = out.find("\x1b\\", data);
    payload += out.substr(data, end - data);
    at = end;
  }
  const std::string path = testing::MakeTempDirectory(folderName) + "/picture.png";
  const std::string png = DecodeBase64(payload);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(png.data(), 1, png.size(), file);
  std::fclose(file);
  const testing::PngRead read = testing::ReadPng(path);
  // An ASSERT cannot stand here, as it needs a function that returns void. The caller goes on to
  // check the picture's size.
  EXPECT_TRUE(read.ok) << path;
  return read.image;
}

struct AspectCase {
  const char* name;
  TerminalGraphics kind;
  int mode;
  int rows;  // of 8x16 cells
  int columns;
  int shownWidth;  // the picture sent, in screen pixels
  int shownHeight;
};

void PrintTo(const AspectCase& c, std::ostream* out) { *out << c.name; }

class PictureAspect : public ::testing::TestWithParam<AspectCase> {};

// Each mode goes out within 3% of 4:3, as the monitor shows it, each picture row repeated a whole
// number of times (the lower or the higher of the two nearest), in order, none dropped. Row y of
// the page carries y in its first nine pixels, so the sent picture says which row each of its
// rows repeats. (The terminal host draws the text mode as text; its picture follows the rule too.)
TEST_P(PictureAspect, IsFourToThreeWithEveryRowRepeatedByAWholeFactor) {
  const AspectCase& c = GetParam();
  Display display;
  VisiblePicture picture;
  display.SetMode(*FindMode(c.mode));
  // The text mode has no pixel rows to mark, so its height is given as 400 and only the size and
  // shape of its picture are checked.
  const int pageHeight = display.Mode().IsGraphics() ? display.Mode().height : 400;
  if (display.Mode().IsGraphics()) {
    for (int y = 0; y < pageHeight; ++y) {
      // Bit by bit from the left, 15 for one and 0 for zero: row 300 = 256 + 32 + 8 + 4 lights
      // pixels 2, 3, 5 and 8. Nine bits count to 511, enough for 480 rows, where eight would stop
      // at 255.
      for (int bit = 0; bit < 9; ++bit) display.PlotPixel(bit, y, (y >> bit & 1) != 0 ? 15 : 0);
    }
  }
  GraphicsPainterChoice choice(TerminalColourDepth::kTrueColour);
  // Only the kind under test is reported as shown, with the 8x16 cells that the expected sizes are
  // worked out from.
  TerminalAbilities abilities{true, c.kind == TerminalGraphics::kKitty, c.kind == TerminalGraphics::kSixel, 8, 16, 4096, 4096};
  choice.Choose(c.kind, abilities, false, 8, 16);
  std::string out;
  // Here the painter gets the terminal's rows and columns and finds the scale and the place
  // itself, unlike the tests above that hand it a finished fit.
  choice.Paint(testing::PictureOf(picture, display), c.rows, c.columns, out);
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  if (c.kind == TerminalGraphics::kSixel) {
    ASSERT_NE(out.find("\x1bP"), std::string::npos) << out.substr(0, 200);
    pixels = DecodeSixel(out.substr(out.find("\x1bP")), width, height);
  } else {
    const IndexedImage image = KittyPicture(out, std::string("aspect-") + c.name);
    width = image.width;
    height = image.height;
    pixels = image.pixels;
  }
  // Fatal, because the loops below index the pixels by this width and height.
  ASSERT_EQ(width, c.shownWidth);
  ASSERT_EQ(height, c.shownHeight);
  // The tolerance is 0.04: 1920x1400 is 1.371 against 1.333 and just passes.
  EXPECT_NEAR(static_cast<double>(width) / height, 4.0 / 3.0, 0.03 * 4.0 / 3.0);
  if (!display.Mode().IsGraphics()) return;
  // Rounded down, so each row may be shown this often or once more. Mode 9 at 480 rows gives 480 /
  // 350 = 1: 130 of its rows appear twice and 220 once.
  const int fewest = c.shownHeight / pageHeight;
  std::vector<int> repeats(static_cast<std::size_t>(pageHeight), 0);
  int previous = 0;
  for (int row = 0; row < height; ++row) {
    int pageRow = 0;
    // Samples the first screen pixel of each page pixel: at 1920 across the scale is 3, and bit 8
    // is read at column 24.
    const int scaleX = width / display.Mode().width;
    for (int bit = 0; bit < 9; ++bit) {
      if (pixels[static_cast<std::size_t>(row * width + bit * scaleX)] == 15) pageRow |= 1 << bit;
    }
    ASSERT_GE(pageRow, previous) << "row " << row << " goes back";
    // Nine bits can spell numbers beyond the page, so this must hold before the number is used as
    // an index.
    ASSERT_LT(pageRow, pageHeight) << "row " << row;
    ++repeats[static_cast<std::size_t>(pageRow)];
    previous = pageRow;
  }
  for (int y = 0; y < pageHeight; ++y) {
    // A row left out would count 0, which fails as well, since the fewest is at least 1 in the
    // graphics cases.
    const int count = repeats[static_cast<std::size_t>(y)];
    EXPECT_TRUE(count == fewest || count == fewest + 1) << "page row " << y << " shown " << count << " times";
  }
}

// In the last case 62 rows make 992 pixels and 163 columns 1304, so three times across (1920) has
// no room. Twice across is 1280, and repeating the 350 rows evenly would give 700 or 1050, both
// far from 4:3; so 960 is reached with 260 rows shown three times and 90 twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureAspect,
    ::testing::Values(
        // 100 columns by 40 rows of 8x16: 800x624 for sixel (its last row kept free), 800x640 for kitty.
        AspectCase{"SixelMode9Once", TerminalGraphics::kSixel, 9, 40, 100, 640, 480},
        AspectCase{"SixelMode12Once", TerminalGraphics::kSixel, 12, 40, 100, 640, 480},
        AspectCase{"SixelMode0Once", TerminalGraphics::kSixel, 0, 40, 100, 720, 540},
        AspectCase{"KittyMode9Once", TerminalGraphics::kKitty, 9, 40, 100, 640, 480},
        AspectCase{"KittyMode12Once", TerminalGraphics::kKitty, 12, 40, 100, 640, 480},
        AspectCase{"KittyMode0Once", TerminalGraphics::kKitty, 0, 40, 100, 720, 540},
        // 250 columns by 100 rows: 2000x1584 and 2000x1600. Mode 9 three times across and four
        // down (1400 rows, 2.9% from 4:3), the text mode twice across, 400 rows to 1080.
        AspectCase{"SixelMode9ThriceEvenly", TerminalGraphics::kSixel, 9, 100, 250, 1920, 1400},
        AspectCase{"SixelMode12Thrice", TerminalGraphics::kSixel, 12, 100, 250, 1920, 1440},
        AspectCase{"SixelMode0Twice", TerminalGraphics::kSixel, 0, 100, 250, 1440, 1080},
        AspectCase{"KittyMode9ThriceEvenly", TerminalGraphics::kKitty, 9, 100, 250, 1920, 1400},
        AspectCase{"KittyMode12Thrice", TerminalGraphics::kKitty, 12, 100, 250, 1920, 1440},
        AspectCase{"KittyMode0Twice", TerminalGraphics::kKitty, 0, 100, 250, 1440, 1080},
        // 1300x1000 of kitty: mode 9 twice across, its rows to 960 (unevenly: 2.9 times).
        AspectCase{"KittyMode9TwiceUnevenly", TerminalGraphics::kKitty, 9, 62, 163, 1280, 960}),
    testing::CaseName());

}  // namespace
}  // namespace velmo
