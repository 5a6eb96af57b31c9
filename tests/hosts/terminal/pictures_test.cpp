// Full-resolution pictures in the terminal: the probe's reply parser, the choice of the way to
// draw, and the sixel and kitty encodings decoded back to the picture they must show.
#include <gtest/gtest.h>

#include <cctype>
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

struct ReplyCase {
  const char* name;
  std::vector<std::string> pieces;  // as the reads bring them
  std::string passed;
  TerminalAbilities abilities;
};

void PrintTo(const ReplyCase& testCase, std::ostream* out) { *out << testCase.name; }

class ProbeReplies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ProbeReplies, AreRecognisedAndEverythingElsePassesOn) {
  ProbeReplyParser parser;
  std::string passed;
  for (const std::string& piece : GetParam().pieces) passed += parser.Feed(piece);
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
  if (*c.refusal == '\0') {
    EXPECT_EQ(refusal, "");
  } else {
    EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
  }
}

constexpr TerminalAbilities kPlainAnswer{true, false, false, 0, 0};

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
  const std::size_t start = sixel.find('q');
  std::size_t at = start + 1;
  EXPECT_EQ(std::sscanf(sixel.c_str() + at, "\"1;1;%d;%d", &width, &height), 2);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height), 0xFF);
  int x = 0, band = 0, colour = 0;
  while (at < sixel.size() && sixel[at] != '\x1b') {
    const char c = sixel[at];
    if (c == '"' || c == ';' || std::isdigit(static_cast<unsigned char>(c))) {
      ++at;
    } else if (c == '#') {
      colour = std::atoi(sixel.c_str() + at + 1);
      at = sixel.find_first_not_of("0123456789", at + 1);
      if (sixel[at] == ';') at = sixel.find_first_of("#$-!?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~\x1b", at);
    } else if (c == '$') {
      x = 0;
      ++at;
    } else if (c == '-') {
      x = 0;
      band += 6;
      ++at;
    } else {
      int repeat = 1;
      if (c == '!') {
        repeat = std::atoi(sixel.c_str() + at + 1);
        at = sixel.find_first_not_of("0123456789", at + 1);
      }
      const int bits = sixel[at++] - 63;
      for (int r = 0; r < repeat; ++r, ++x) {
        for (int bit = 0; bit < 6; ++bit) {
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
    for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>((x / 5 + y / 3) % 16);
  }
  for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(7 * width + x)] = 9;  // a long run
  const std::string sixel = EncodeSixel(pixels, width, height, kStandardPalette);
  EXPECT_EQ(sixel.rfind("\x1bP", 0), 0U);
  EXPECT_EQ(sixel.substr(sixel.size() - 2), "\x1b\\");
  EXPECT_NE(sixel.find("#1;2;0;0;67"), std::string::npos) << "colour 1 as percentages";
  int decodedWidth = 0, decodedHeight = 0;
  EXPECT_EQ(DecodeSixel(sixel, decodedWidth, decodedHeight), pixels);
  EXPECT_EQ(decodedWidth, width);
  EXPECT_EQ(decodedHeight, height);
}

// Every pixel of the page repeated twice across and down, none lost or blended.
TEST(SixelTest, ThePainterSendsThePageAtItsWholeNumberScaleAndOnlyChanges) {
  Display display;
  VisiblePicture picture;
  display.SetMode(*FindMode(12));
  display.FillRect(0, 0, 639, 239, 1);
  display.PlotPixel(5, 300, 14);
  TerminalSixelPainter painter;
  const ScaledPicture fit{2, 2, 1280, 960, CellBlock{1, 2, 60, 160}};
  std::string out;
  painter.Paint(testing::PictureOf(picture, display), fit, out);
  ASSERT_EQ(out.rfind("\x1b[2;3H", 0), 0U) << "placed at the block";
  int width = 0, height = 0;
  const std::vector<std::uint8_t> pixels = DecodeSixel(out.substr(out.find("\x1bP")), width, height);
  ASSERT_EQ(width, 1280);
  ASSERT_EQ(height, 960);
  EXPECT_EQ(pixels[0], 1);
  EXPECT_EQ(pixels[static_cast<std::size_t>(479 * 1280 + 1279)], 1);
  EXPECT_EQ(pixels[static_cast<std::size_t>(480 * 1280)], 0);
  for (const int at : {600 * 1280 + 10, 600 * 1280 + 11, 601 * 1280 + 10, 601 * 1280 + 11}) {
    EXPECT_EQ(pixels[static_cast<std::size_t>(at)], 14) << "the lone pixel, twice across and down";
  }
  EXPECT_EQ(pixels[static_cast<std::size_t>(600 * 1280 + 12)], 0);
  EXPECT_EQ(pixels[static_cast<std::size_t>(602 * 1280 + 10)], 0);
  std::string again;
  painter.Paint(testing::PictureOf(picture, display), fit, again);
  EXPECT_TRUE(again.empty());
}

std::string DecodeBase64(const std::string& text) {
  std::string out;
  std::uint32_t group = 0;
  int bits = 0;
  for (const char c : text) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* found = std::strchr(digits, c);
    if (c == '=' || found == nullptr) break;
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
  ASSERT_EQ(out.rfind("\x1b[1;6H", 0), 0U);
  std::string payload;
  std::size_t at = 0;
  bool first = true;
  while ((at = out.find("\x1b_G", at)) != std::string::npos) {
    const std::size_t data = out.find(';', at) + 1;
    const std::size_t end = out.find("\x1b\\", data);
    const std::string keys = out.substr(at + 3, data - at - 4);
    if (first) {
      EXPECT_NE(keys.find("a=T,f=100"), std::string::npos) << keys;
      EXPECT_EQ(keys.find("c="), std::string::npos) << "shown in its own pixels, unscaled: " << keys;
      first = false;
    }
    EXPECT_LE(end - data, 4096U);
    payload += out.substr(data, end - data);
    at = end;
  }
  const std::string folder = testing::MakeTempDirectory("kitty");
  std::FILE* file = std::fopen((folder + "/picture.png").c_str(), "wb");
  const std::string png = DecodeBase64(payload);
  std::fwrite(png.data(), 1, png.size(), file);
  std::fclose(file);
  const IndexedImage image = testing::ReadIndexedPng(folder + "/picture.png");
  EXPECT_EQ(image.pixels, RenderVisiblePage(display).pixels);

  std::string again;
  painter.Paint(testing::PictureOf(picture, display), fit, again);
  EXPECT_TRUE(again.empty()) << "unchanged: nothing sent";
}

}  // namespace
}  // namespace velmo
