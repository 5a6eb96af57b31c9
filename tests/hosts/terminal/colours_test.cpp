// What the terminal is and which colours it gets: the terminal database and the environment read
// into a terminal type, the refusal of terminals that cannot place their cursor, and each of the
// 16 palette colours as a real terminal (libvterm) shows it at every colour depth.
#include <gtest/gtest.h>

#include <ostream>

#include "display/palette.h"
#include "hosts/terminal/painters/colours.h"
#include "hosts/terminal/description/type.h"
#include "terminal_vterm.h"
#include "test_support.h"

namespace velmo {
namespace {

struct TypeCase {
  const char* name;
  const char* term;
  const char* colorTerm;
  const char* tmux;
  const char* sty;
  TerminalColourDepth depth;
  Multiplexer multiplexer;
  const char* refusal;  // a part of the refusal, "" when accepted
};

void PrintTo(const TypeCase& testCase, std::ostream* out) { *out << testCase.name; }

class TerminalTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TerminalTypes, AreReadFromTheDatabaseAndTheEnvironment) {
  const TypeCase& c = GetParam();
  const TerminalType type = DescribeTerminal(c.term, c.colorTerm, c.tmux, c.sty);
  EXPECT_EQ(ColourDepthOf(type), c.depth);
  EXPECT_EQ(type.multiplexer, c.multiplexer);
  const std::string refusal = TerminalRefusal(type);
  if (*c.refusal == '\0') {
    EXPECT_EQ(refusal, "");
  } else {
    EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("VELMO_HOST=headless"), std::string::npos) << "says the way out: " << refusal;
  }
}

constexpr auto k8 = TerminalColourDepth::k8;
constexpr auto k256 = TerminalColourDepth::k256;
constexpr auto kTrue = TerminalColourDepth::kTrueColour;

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalTypes,
    ::testing::Values(
        TypeCase{"Xterm", "xterm", nullptr, nullptr, nullptr, k8, Multiplexer::kNone, ""},
        TypeCase{"Xterm256", "xterm-256color", nullptr, nullptr, nullptr, k256, Multiplexer::kNone, ""},
        TypeCase{"TrueColourByColorterm", "xterm-256color", "truecolor", nullptr, nullptr, kTrue, Multiplexer::kNone, ""},
        TypeCase{"TrueColourBy24bit", "xterm", "24bit", nullptr, nullptr, kTrue, Multiplexer::kNone, ""},
        TypeCase{"LinuxConsole", "linux", nullptr, nullptr, nullptr, k8, Multiplexer::kNone, ""},
        TypeCase{"Vt100HasNoColoursButTakesTheEight", "vt100", nullptr, nullptr, nullptr, k8, Multiplexer::kNone, ""},
        TypeCase{"Screen", "screen", nullptr, nullptr, nullptr, k8, Multiplexer::kScreen, ""},
        TypeCase{"ScreenBySty", "xterm-256color", nullptr, nullptr, "123.pts-0.host", k256, Multiplexer::kScreen, ""},
        TypeCase{"Tmux", "tmux-256color", nullptr, nullptr, nullptr, k256, Multiplexer::kTmux, ""},
        TypeCase{"TmuxByTmux", "screen-256color", nullptr, "/tmp/tmux-0/default,1,0", nullptr, k256, Multiplexer::kTmux, ""},
        TypeCase{"UnknownOfAnAnsiFamily", "xterm-kitty-not-installed", nullptr, nullptr, nullptr, k8, Multiplexer::kNone, ""},
        TypeCase{"Dumb", "dumb", nullptr, nullptr, nullptr, k8, Multiplexer::kNone, "'dumb' cannot place its cursor"},
        TypeCase{"Unknown", "no-such-terminal", nullptr, nullptr, nullptr, k8, Multiplexer::kNone, "not in the terminal database"},
        TypeCase{"Unset", nullptr, nullptr, nullptr, nullptr, k8, Multiplexer::kNone, "not set"}),
    testing::CaseName());

TEST(TerminalTypesTest, TheDatabaseGivesTheKeysOfTheTerminal) {
  const TerminalType linux = DescribeTerminal("linux", nullptr, nullptr, nullptr);
  EXPECT_TRUE(linux.linuxConsole);
  bool shiftTab = false;
  for (const auto& [sequence, key] : linux.keySequences) shiftTab = shiftTab || (sequence == "\x1b\t" && key == ExtendedKey(15));
  EXPECT_TRUE(shiftTab) << "the Linux console's Shift+Tab";
  EXPECT_TRUE(DescribeTerminal("dumb", nullptr, nullptr, nullptr).keySequences.empty());
}

// What libvterm shows for palette colour `index` as written for `depth`.
struct Expected {
  testing::ShownColour colour;
  bool bold = false;
};

Expected ExpectedColour(TerminalColourDepth depth, int index, bool background) {
  const Rgb& rgb = kStandardPalette[static_cast<std::size_t>(index)];
  const bool bright = index >= 8;
  switch (depth) {
    case TerminalColourDepth::kTrueColour: return {testing::DirectColour(rgb)};
    case TerminalColourDepth::k256: return {testing::IndexedColour(Nearest256(rgb))};
    case TerminalColourDepth::k16: return {testing::IndexedColour(AnsiColourOf(index) + (bright ? 8 : 0))};
    case TerminalColourDepth::k8: return {testing::IndexedColour(AnsiColourOf(index)), bright && !background};
  }
  return {};
}

struct DepthCase {
  const char* name;
  TerminalColourDepth depth;
};

void PrintTo(const DepthCase& testCase, std::ostream* out) { *out << testCase.name; }

class PaletteColours : public ::testing::TestWithParam<DepthCase> {};

// Every colour over every background, each written by its own parameters after the last: a
// foreground's parameters also set or clear bold, so no brightness is left over.
TEST_P(PaletteColours, ShowAsThePaletteEntryItself) {
  const TerminalColourDepth depth = GetParam().depth;
  testing::VirtualTerminal screen(16, 16);
  for (int background = 0; background < 16; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      screen.Feed("\x1b[" + std::to_string(background + 1) + ";" + std::to_string(foreground + 1) + "H\x1b[" +
                  ColourParameters(depth, foreground, kStandardPalette[static_cast<std::size_t>(foreground)], false) +
                  ";" + ColourParameters(depth, background, kStandardPalette[static_cast<std::size_t>(background)], true) +
                  "mX");
    }
  }
  for (int background = 0; background < 16; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      const testing::ShownCell cell = screen.Cell(background, foreground);
      const Expected fore = ExpectedColour(depth, foreground, false);
      const Expected back = ExpectedColour(depth, background, true);
      EXPECT_EQ(cell.foreground, fore.colour) << "foreground " << foreground << " over " << background;
      EXPECT_EQ(cell.bold, fore.bold) << "foreground " << foreground << " over " << background;
      EXPECT_EQ(cell.background, back.colour) << "background " << background;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, PaletteColours,
                         ::testing::Values(DepthCase{"Eight", TerminalColourDepth::k8},
                                           DepthCase{"Sixteen", TerminalColourDepth::k16},
                                           DepthCase{"Palette256", TerminalColourDepth::k256},
                                           DepthCase{"TrueColour", TerminalColourDepth::kTrueColour}),
                         testing::CaseName());

// The light grey of a text screen is white (7) in a 16- or 8-colour terminal, not bright black.
TEST(PaletteColoursTest, LightGreyIsAnsiWhite) {
  EXPECT_EQ(ColourParameters(TerminalColourDepth::k16, 7, kStandardPalette[7], false), "37");
  EXPECT_EQ(ColourParameters(TerminalColourDepth::k8, 7, kStandardPalette[7], false), "22;37");
  EXPECT_EQ(ColourParameters(TerminalColourDepth::k16, 1, kStandardPalette[1], true), "44");
  EXPECT_EQ(ColourParameters(TerminalColourDepth::k8, 14, kStandardPalette[14], false), "1;33");
}

}  // namespace
}  // namespace velmo
