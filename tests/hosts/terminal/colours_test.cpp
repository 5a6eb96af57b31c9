// What the terminal is and which colours it gets: the terminal database and the environment read
// into a terminal type, the refusal of terminals that cannot place their cursor, and each of the
// 16 palette colours as the SGR codes of each colour depth and as a real terminal (libvterm)
// shows them.
#include <gtest/gtest.h>

#include <ostream>

#include "display/palette.h"
#include "hosts/terminal/painters/colours.h"
#include "hosts/terminal/description/type.h"
#include "reference_values.h"
#include "terminal_vterm.h"
#include "test_support.h"

namespace velmo {
namespace {

// One row of the terminal type table. The four strings stand for the values of TERM, COLORTERM,
// TMUX and STY, with nullptr for a variable that is not set. Depth and multiplexer are expected of
// refused terminals as well, so those rows must fill them in too.
struct TypeCase {
  const char* name;
  const char* term;
  const char* colorTerm;
  const char* tmux;
  const char* sty;
  TerminalColourDepth depth;
  Multiplexer multiplexer;
  // Must not be nullptr: the test reads its first character to tell acceptance from refusal.
  const char* refusal;  // a part of the refusal, "" when accepted
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const TypeCase& testCase, std::ostream* out) { *out << testCase.name; }

class TerminalTypes : public ::testing::TestWithParam<TypeCase> {};

// Hands the row's values to DescribeTerminal as arguments, so no variable has to be set in the
// test process, then checks depth, multiplexer and refusal on the one description.
TEST_P(TerminalTypes, AreReadFromTheDatabaseAndTheEnvironment) {
  const TypeCase& c = GetParam();
  const TerminalType type = DescribeTerminal(c.term, c.colorTerm, c.tmux, c.sty);
  EXPECT_EQ(ColourDepthOf(type), c.depth);
  EXPECT_EQ(type.multiplexer, c.multiplexer);
  const std::string refusal = TerminalRefusal(type);
  if (*c.refusal == '\0') {
    EXPECT_EQ(refusal, "");
  } else {
    // Looks for a part of the message, so the table need not repeat the whole wording. Each
    // refusal must also name the headless host as the way out.
    EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("VELMO_HOST=headless"), std::string::npos) << "says the way out: " << refusal;
  }
}

// Short names to keep the table rows readable. No row here expects 16 colours; that depth is
// covered by the palette tests below.
constexpr auto k8 = TerminalColourDepth::k8;
constexpr auto k256 = TerminalColourDepth::k256;
constexpr auto kTrue = TerminalColourDepth::kTrueColour;

// Rows that differ in one variable show which one decides. COLORTERM lifts even plain xterm from 8
// colours to 24 bits. STY marks screen although TERM says xterm-256color, and TMUX makes tmux of a
// TERM that says screen-256color. A name missing from the database is still taken with 8 colours
// when it looks like xterm, while no-such-terminal is refused.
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
        TypeCase{"Vt52PlacesItsCursorOtherwise", "vt52", nullptr, nullptr, nullptr, k8, Multiplexer::kNone,
                 "'vt52' does not place its cursor as the ANSI terminals do"},
        TypeCase{"Unknown", "no-such-terminal", nullptr, nullptr, nullptr, k8, Multiplexer::kNone, "not in the terminal database"},
        TypeCase{"Unset", nullptr, nullptr, nullptr, nullptr, k8, Multiplexer::kNone, "not set"}),
    testing::CaseName());

// One row of the locale table: the values of LC_ALL, LC_CTYPE and LANG, nullptr where unset, and
// the beginning of the refusal they should lead to.
struct LocaleCase {
  const char* name;
  const char* lcAll;
  const char* lcCtype;
  const char* lang;
  const char* refusal;  // "" when taken
};

void PrintTo(const LocaleCase& testCase, std::ostream* out) { *out << testCase.name; }

class TerminalLocales : public ::testing::TestWithParam<LocaleCase> {};

// The terminal host writes UTF-8: a locale whose character set is another is refused, naming the
// variable that decided it and what to set.
TEST_P(TerminalLocales, AreTakenOnlyWithUtf8) {
  const LocaleCase& c = GetParam();
  // The locale is described first and judged second, as with the terminal type, so the test sees
  // both steps through the final message.
  const std::string refusal = LocaleRefusal(DescribeLocale(c.lcAll, c.lcCtype, c.lang));
  if (*c.refusal == '\0') {
    EXPECT_EQ(refusal, "");
  } else {
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test:
    // the message has to open with the locale that was refused.
    EXPECT_EQ(refusal.rfind(c.refusal, 0), 0U) << refusal;
    EXPECT_NE(refusal.find("C.UTF-8"), std::string::npos) << "says what to set: " << refusal;
  }
}

// LC_ALL goes before LC_CTYPE, and LC_CTYPE before LANG: with LC_CTYPE "C" and LANG "C.UTF-8" the
// refusal names 'C' and LC_CTYPE, while LC_ALL "C.UTF-8" over LC_CTYPE "C" is taken. Empty values
// are accepted just as unset ones are. The xx_YY rows are judged by the spelling of the name, in
// which "utf8" and a modifier such as "@euro" are both allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalLocales,
    ::testing::Values(LocaleCase{"NoneSet", nullptr, nullptr, nullptr, ""},
                      LocaleCase{"AllEmpty", "", "", "", ""},
                      LocaleCase{"CUtf8", nullptr, nullptr, "C.UTF-8", ""},
                      LocaleCase{"LowerCaseUtf8NotInstalled", nullptr, nullptr, "xx_YY.utf8", ""},
                      LocaleCase{"Utf8WithModifierNotInstalled", nullptr, "xx_YY.UTF-8@euro", nullptr, ""},
                      LocaleCase{"LcAllC", "C", nullptr, "C.UTF-8", "'C' is not a UTF-8 locale, and the terminal host writes UTF-8 (set LC_ALL"},
                      LocaleCase{"Posix", nullptr, nullptr, "POSIX", "'POSIX' is not a UTF-8 locale"},
                      LocaleCase{"LcCtypeBeforeLang", nullptr, "C", "C.UTF-8", "'C' is not a UTF-8 locale, and the terminal host writes UTF-8 (set LC_CTYPE"},
                      LocaleCase{"LcAllBeforeLcCtype", "C.UTF-8", "C", nullptr, ""},
                      LocaleCase{"Latin1NotInstalled", nullptr, nullptr, "xx_YY.ISO-8859-1", "'xx_YY.ISO-8859-1' is not a UTF-8 locale"},
                      LocaleCase{"NoCharacterSetNotInstalled", nullptr, nullptr, "xx_YY", "'xx_YY' is not a UTF-8 locale"}),
    testing::CaseName());

// Relies on the linux and dumb entries of the terminal database on the machine running the test.
TEST(TerminalTypesTest, TheDatabaseGivesTheKeysOfTheTerminal) {
  const TerminalType linux = DescribeTerminal("linux", nullptr, nullptr, nullptr);
  EXPECT_TRUE(linux.linuxConsole);
  bool shiftTab = false;
  // The sequence and its key have to match in the same entry; finding each in a different entry
  // would not count. The order of the list does not matter.
  for (const auto& [sequence, key] : linux.keySequences) shiftTab = shiftTab || (sequence == "\x1b\t" && key == ExtendedKey(15));
  EXPECT_TRUE(shiftTab) << "the Linux console's Shift+Tab";
  EXPECT_TRUE(DescribeTerminal("dumb", nullptr, nullptr, nullptr).keySequences.empty());
}

// The SGR parameters of each palette colour as fore- and background at each depth: ECMA-48's
// colour numbers (kAnsiColourOfPalette), xterm's 256-colour set (kXterm256OfPalette) and the
// VGA's own values for 24 bits. With 8 colours a bright foreground is bold and a bright
// background its dark half; every foreground sets or clears bold.
struct SgrPair {
  // The bare parameters, without the leading "\x1b[" or the final "m", so that a painter can join
  // several with ";" into one sequence.
  const char* foreground;
  const char* background;
};

struct SgrCase {
  const char* name;
  // Palette entry from 0 to 15. It indexes the reference palette without a range check.
  int index;
  SgrPair trueColour;
  SgrPair palette256;
  SgrPair sixteen;
  SgrPair eight;
};

void PrintTo(const SgrCase& testCase, std::ostream* out) { *out << testCase.name; }

// The 256-colour entries all lie at 16 or above, in xterm's colour cube and grey ramp, since
// terminals often let users redefine the first sixteen. Brown (170,85,0) is 16 + 36*3 + 6*1 + 0 =
// 130, the cube's (175,95,0). Light grey is nearer to ramp entry 248, which is 168 in each part,
// than to the cube's 175.
constexpr SgrCase kSgrOfPalette[] = {
    SgrCase{"Black", 0, {"38;2;0;0;0", "48;2;0;0;0"}, {"38;5;16", "48;5;16"}, {"30", "40"}, {"22;30", "40"}},
    SgrCase{"Blue", 1, {"38;2;0;0;170", "48;2;0;0;170"}, {"38;5;19", "48;5;19"}, {"34", "44"}, {"22;34", "44"}},
    SgrCase{"Green", 2, {"38;2;0;170;0", "48;2;0;170;0"}, {"38;5;34", "48;5;34"}, {"32", "42"}, {"22;32", "42"}},
    SgrCase{"Cyan", 3, {"38;2;0;170;170", "48;2;0;170;170"}, {"38;5;37", "48;5;37"}, {"36", "46"}, {"22;36", "46"}},
    SgrCase{"Red", 4, {"38;2;170;0;0", "48;2;170;0;0"}, {"38;5;124", "48;5;124"}, {"31", "41"}, {"22;31", "41"}},
    SgrCase{"Magenta", 5, {"38;2;170;0;170", "48;2;170;0;170"}, {"38;5;127", "48;5;127"}, {"35", "45"}, {"22;35", "45"}},
    SgrCase{"Brown", 6, {"38;2;170;85;0", "48;2;170;85;0"}, {"38;5;130", "48;5;130"}, {"33", "43"}, {"22;33", "43"}},
    SgrCase{"LightGrey", 7, {"38;2;170;170;170", "48;2;170;170;170"}, {"38;5;248", "48;5;248"}, {"37", "47"},
            {"22;37", "47"}},
    SgrCase{"DarkGrey", 8, {"38;2;85;85;85", "48;2;85;85;85"}, {"38;5;240", "48;5;240"}, {"90", "100"}, {"1;30", "40"}},
    SgrCase{"LightBlue", 9, {"38;2;85;85;255", "48;2;85;85;255"}, {"38;5;63", "48;5;63"}, {"94", "104"}, {"1;34", "44"}},
    SgrCase{"LightGreen", 10, {"38;2;85;255;85", "48;2;85;255;85"}, {"38;5;83", "48;5;83"}, {"92", "102"},
            {"1;32", "42"}},
    SgrCase{"LightCyan", 11, {"38;2;85;255;255", "48;2;85;255;255"}, {"38;5;87", "48;5;87"}, {"96", "106"},
            {"1;36", "46"}},
    SgrCase{"LightRed", 12, {"38;2;255;85;85", "48;2;255;85;85"}, {"38;5;203", "48;5;203"}, {"91", "101"},
            {"1;31", "41"}},
    SgrCase{"LightMagenta", 13, {"38;2;255;85;255", "48;2;255;85;255"}, {"38;5;207", "48;5;207"}, {"95", "105"},
            {"1;35", "45"}},
    SgrCase{"Yellow", 14, {"38;2;255;255;85", "48;2;255;255;85"}, {"38;5;227", "48;5;227"}, {"93", "103"},
            {"1;33", "43"}},
    SgrCase{"BrightWhite", 15, {"38;2;255;255;255", "48;2;255;255;255"}, {"38;5;231", "48;5;231"}, {"97", "107"},
            {"1;37", "47"}},
};

class PaletteSgr : public ::testing::TestWithParam<SgrCase> {};

// Checks both overloads of ColourParameters, by index and by colour alone, against the same
// expected strings for the four depths.
TEST_P(PaletteSgr, AreTheTerminalsCodesForTheColourAtEachDepth) {
  const SgrCase& c = GetParam();
  // Has to be the exact palette colour: the overload without an index has nothing else to find the
  // entry by.
  const Rgb& rgb = testing::kVgaDefaultPalette[static_cast<std::size_t>(c.index)];
  const struct {
    TerminalColourDepth depth;
    SgrPair expected;
  } depths[] = {{TerminalColourDepth::kTrueColour, c.trueColour},
                {TerminalColourDepth::k256, c.palette256},
                {TerminalColourDepth::k16, c.sixteen},
                {TerminalColourDepth::k8, c.eight}};
  for (const auto& [depth, expected] : depths) {
    // Adds the depth's number to a failure message, as the four depths share the same EXPECT
    // lines.
    SCOPED_TRACE(static_cast<int>(depth));
    EXPECT_EQ(ColourParameters(depth, c.index, rgb, false), expected.foreground);
    EXPECT_EQ(ColourParameters(depth, c.index, rgb, true), expected.background);
    // Painters that know only the colour find the same entry.
    EXPECT_EQ(ColourParameters(depth, rgb, false), expected.foreground);
    EXPECT_EQ(ColourParameters(depth, rgb, true), expected.background);
  }
}

INSTANTIATE_TEST_SUITE_P(Colours, PaletteSgr, ::testing::ValuesIn(kSgrOfPalette), testing::CaseName());

// What libvterm shows for palette colour `index` written for `depth`, from the reference tables.
struct Expected {
  testing::ShownColour colour;
  // Stays false except for a bright foreground with 8 colours, where bold stands in for
  // brightness.
  bool bold = false;
};

// Works from the reference tables, not from ColourParameters, so a mistake there cannot hide
// itself. Light red, entry 12, has ANSI colour 1: it is expected as indexed colour 9 at 16
// colours, as colour 1 with bold for an 8-colour foreground, and as plain colour 1 for an 8-colour
// background.
Expected ExpectedColour(TerminalColourDepth depth, int index, bool background) {
  const auto entry = static_cast<std::size_t>(index);
  const bool bright = index >= 8;
  const int ansi = testing::kAnsiColourOfPalette[entry];
  switch (depth) {
    case TerminalColourDepth::kTrueColour: return {testing::DirectColour(testing::kVgaDefaultPalette[entry])};
    case TerminalColourDepth::k256: return {testing::IndexedColour(testing::kXterm256OfPalette[entry])};
    case TerminalColourDepth::k16: return {testing::IndexedColour(ansi + (bright ? 8 : 0))};
    case TerminalColourDepth::k8: return {testing::IndexedColour(ansi), bright && !background};
  }
  // Reached by a depth outside the cases above; a function with a result must not run off its end.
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
  // One cell for each pair: the row is the background and the column the foreground.
  testing::VirtualTerminal screen(16, 16);
  for (int background = 0; background < 16; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      // Cursor positions count from 1. Yellow (14) on blue (1) with 8 colours is sent as
      // "\x1b[2;15H", then "\x1b[1;33;44m" and "X". No reset goes between cells, so attributes
      // left by the previous cell would show. Placing the cursor each time also keeps the wrap
      // pending after column 16 from mattering.
      screen.Feed("\x1b[" + std::to_string(background + 1) + ";" + std::to_string(foreground + 1) + "H\x1b[" +
                  ColourParameters(depth, foreground, kStandardPalette[static_cast<std::size_t>(foreground)], false) +
                  ";" + ColourParameters(depth, background, kStandardPalette[static_cast<std::size_t>(background)], true) +
                  "mX");
    }
  }
  // Read back after the whole grid is written, so a later write that disturbed an earlier cell is
  // caught too.
  for (int background = 0; background < 16; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      const testing::ShownCell cell = screen.Cell(background, foreground);
      const Expected fore = ExpectedColour(depth, foreground, false);
      const Expected back = ExpectedColour(depth, background, true);
      EXPECT_EQ(cell.foreground, fore.colour) << "foreground " << foreground << " over " << background;
      // Bold is expected from the foreground alone. With 8 colours, dark text over a bright
      // background must therefore show without bold, the background falling back to its dark half.
      EXPECT_EQ(cell.bold, fore.bold) << "foreground " << foreground << " over " << background;
      EXPECT_EQ(cell.background, back.colour) << "background " << background;
    }
  }
}

// Each depth is a test of its own with a fresh screen, so attributes cannot carry over from one
// depth to the next.
INSTANTIATE_TEST_SUITE_P(Depths, PaletteColours,
                         ::testing::Values(DepthCase{"Eight", TerminalColourDepth::k8},
                                           DepthCase{"Sixteen", TerminalColourDepth::k16},
                                           DepthCase{"Palette256", TerminalColourDepth::k256},
                                           DepthCase{"TrueColour", TerminalColourDepth::kTrueColour}),
                         testing::CaseName());

}  // namespace
}  // namespace velmo
