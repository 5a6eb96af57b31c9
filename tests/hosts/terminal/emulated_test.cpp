// The programs on a real terminal emulator (libvterm at the other end of a pseudo-terminal, which
// also answers the program's questions): the colours each kind of terminal gets, the terminals
// refused before anything is written, the keys that end "any key", the printed text of the
// graphics modes shown as text, and the terminal as found after every end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <ostream>

#include "display/palette.h"
#include "hosts/terminal/painters/colours.h"
#include "terminal_vterm_run.h"
#include "reference_values.h"
#include "test_support.h"

namespace velmo {
namespace {

using testing::ShownColour;
using testing::VirtualTerminal;
using testing::VirtualTerminalRun;
using Environment = std::map<std::string, std::string>;

// The programs run as child processes on an emulated terminal, each with its own directory and an
// environment built by Terminal and With. A test pumps output until the screen shows that the
// program is ready, reads cells or text, types a key, and then waits for the end. Waiting has to
// come before AsFound, because the program puts the screen back only as it ends. A child ended by
// a signal gives status -1, which matches none of the expected statuses.
int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// The terminal as the program found it: main screen, cursor shown, no title set.
::testing::AssertionResult AsFound(const VirtualTerminal& screen) {
  // Each condition returns its own message, and the first that fails is the one reported.
  if (screen.AlternateScreen()) return ::testing::AssertionFailure() << "still on the alternate screen";
  if (!screen.CursorVisible()) return ::testing::AssertionFailure() << "the cursor is hidden";
  if (!screen.Title().empty()) return ::testing::AssertionFailure() << "the title is now " << screen.Title();
  return ::testing::AssertionSuccess();
}

// Whether the screen shows `text`, also where it runs on from one row into the next.
bool Shows(const VirtualTerminal& screen, const std::string& text) {
  std::string rows;
  // The rows are joined without line breaks, so a message that the terminal wrapped at its right
  // edge is whole again. The screen's own text, searched as well, breaks it at that point.
  for (int row = 0; row < screen.Rows(); ++row) rows += screen.RowText(row);
  return screen.ScreenText().find(text) != std::string::npos || rows.find(text) != std::string::npos;
}

// The terminal of the given type, nothing else of the test's environment.
Environment Terminal(const std::string& term, const std::string& colorTerm = "") {
  // The empty entries are there to override what the machine running the tests may have set: a
  // TMUX or COLORTERM of the developer's own terminal would otherwise change the colours or the
  // multiplexer. An empty TERM is expected to count as not set, which the "Unset" refusal relies
  // on.
  return {{"TERM", term}, {"COLORTERM", colorTerm}, {"TMUX", ""}, {"STY", ""}, {"VTE_VERSION", ""},
          {"TERM_PROGRAM", ""}, {"WT_SESSION", ""}, {"VELMO_TERMINAL_GRAPHICS", ""}};
}

struct ColourCase {
  const char* name;
  const char* term;
  const char* colorTerm;
  ShownColour grey;  // velmo1's light grey text
  ShownColour blue;  // on its blue
};

void PrintTo(const ColourCase& testCase, std::ostream* out) { *out << testCase.name; }

class TextColours : public ::testing::TestWithParam<ColourCase> {};

// The text is waited for first, since cells read earlier could belong to a screen only partly
// drawn.
TEST_P(TextColours, AreThePalettesOwnInEachKindOfTerminal) {
  const ColourCase& c = GetParam();
  VirtualTerminalRun run("velmo1", testing::MakeTempDirectory(c.name), Terminal(c.term, c.colorTerm));
  ASSERT_TRUE(run.PumpUntilText("Torvianel")) << run.Screen().ScreenText();
  const std::string row = run.Screen().RowText(12);
  // Only blanks come before the position found, so the offset in the text is also the column of
  // the cell. A blank row gives npos, which becomes -1 and is stopped by the check below before it
  // is used as a column.
  const int column = static_cast<int>(row.find_first_not_of(' '));
  ASSERT_GE(column, 0) << row;
  const testing::ShownCell cell = run.Screen().Cell(12, column);
  EXPECT_EQ(cell.foreground, c.grey);
  // With eight colours bold is how a bright colour is written, so bold here would turn the light
  // grey into bright white even though the colour number is still 7.
  EXPECT_FALSE(cell.bold) << "light grey is not a bright colour";
  EXPECT_EQ(cell.background, c.blue);
  EXPECT_EQ(run.Screen().Cell(0, 0).background, c.blue) << "the whole screen is blue";
  run.Type("q");
  EXPECT_EQ(ExitStatus(run.Wait()), 0);
  EXPECT_TRUE(AsFound(run.Screen()));
  EXPECT_FALSE(Shows(run.Screen(), "Torvianel")) << "the user's screen is back as it was";
}

// The eight-colour terminals expect 7 and 4 because blue is palette entry 1 but ANSI colour 4. The
// deeper ones look up entries 7 and 1 in the reference tables.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextColours,
    ::testing::Values(ColourCase{"Xterm8", "xterm", "", testing::IndexedColour(7), testing::IndexedColour(4)},
                      ColourCase{"Linux", "linux", "", testing::IndexedColour(7), testing::IndexedColour(4)},
                      ColourCase{"Screen", "screen", "", testing::IndexedColour(7), testing::IndexedColour(4)},
                      ColourCase{"Vt100", "vt100", "", testing::IndexedColour(7), testing::IndexedColour(4)},
                      ColourCase{"Xterm256", "xterm-256color", "", testing::IndexedColour(testing::kXterm256OfPalette[7]),
                                 testing::IndexedColour(testing::kXterm256OfPalette[1])},
                      ColourCase{"TrueColour", "xterm-256color", "truecolor", testing::DirectColour(testing::kVgaDefaultPalette[7]),
                                 testing::DirectColour(testing::kVgaDefaultPalette[1])}),
    testing::CaseName());

struct RefusalCase {
  const char* name;
  const char* program;
  Environment environment;
  // Its beginning also chooses the checks: a message that starts with "TERM" is about a terminal
  // that must not receive any control sequence.
  const char* message;
};

void PrintTo(const RefusalCase& testCase, std::ostream* out) { *out << testCase.name; }

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

// Status 2 and one line before the program starts: a terminal that cannot place its cursor gets
// not one control sequence; one asked for pictures it does not show is asked, then left as found.
TEST_P(Refusals, EndWithStatusTwoAndALineBeforeTheProgramStarts) {
  const RefusalCase& c = GetParam();
  VirtualTerminalRun run(c.program, testing::MakeTempDirectory(c.name), c.environment);
  // No key is typed, so a program that started in spite of the refusal would not get one to end
  // it.
  EXPECT_EQ(ExitStatus(run.Wait()), 2);
  EXPECT_TRUE(Shows(run.Screen(), c.message)) << run.Screen().ScreenText();
  EXPECT_TRUE(AsFound(run.Screen()));
  // Searching backwards from position 0 can match only at the very start. This matters because
  // "VELMO_TERMINAL_GRAPHICS" contains "TERM" too, and those cases may send questions to the
  // terminal.
  if (std::string(c.message).rfind("TERM", 0) == 0) {
    EXPECT_FALSE(run.Screen().AlternateScreenUsed());
    EXPECT_EQ(run.Output().find('\x1b'), std::string::npos) << ::testing::PrintToString(run.Output());
  }
  const std::string text = run.Screen().ScreenText();
  // The first character that is not blank has to be where the program's name begins, so nothing
  // may be printed ahead of the line.
  EXPECT_EQ(text.find_first_not_of(" \n"), text.find(std::string(c.program) + ": ")) << "the line alone: " << text;
}

// The environment is taken by value, so the caller's stays as it was and calls can be nested.
// Assigning through the name replaces the empty entry that Terminal put there.
Environment With(Environment environment, const std::string& name, const std::string& value) {
  environment[name] = value;
  return environment;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    ::testing::Values(
        RefusalCase{"Dumb", "velmo1", Terminal("dumb"), "TERM: 'dumb' cannot place its cursor"},
        RefusalCase{"Unknown", "velmo2", Terminal("no-such-terminal"), "TERM: 'no-such-terminal' is not in the terminal"},
        RefusalCase{"Unset", "velmo3", Terminal(""), "TERM: not set"},
        RefusalCase{"SixelNotShown", "velmo2", With(Terminal("xterm-256color"), "VELMO_TERMINAL_GRAPHICS", "sixel"),
                    "VELMO_TERMINAL_GRAPHICS: sixel: the terminal answered that it shows no sixel pictures"},
        RefusalCase{"KittyNotShown", "velmo3", With(Terminal("xterm-256color"), "VELMO_TERMINAL_GRAPHICS", "kitty"),
                    "VELMO_TERMINAL_GRAPHICS: kitty: the terminal answered that it shows no kitty pictures"},
        RefusalCase{"KittyInTmux", "velmo1", With(Terminal("tmux-256color"), "VELMO_TERMINAL_GRAPHICS", "kitty"),
                    "VELMO_TERMINAL_GRAPHICS: kitty: tmux does not pass kitty pictures on"},
        RefusalCase{"SextantsOnTheLinuxConsole", "velmo2", With(Terminal("linux"), "VELMO_TERMINAL_GRAPHICS", "sextants"),
                    "VELMO_TERMINAL_GRAPHICS: sextants: the Linux console's font has no sextants"}),
    testing::CaseName());

struct KeyCase {
  const char* name;
  const char* program;
  const char* term;
  // The bytes as the terminal would send them, not a key's name.
  std::string key;
};

void PrintTo(const KeyCase& testCase, std::ostream* out) { *out << testCase.name; }

class AnyKey : public ::testing::TestWithParam<KeyCase> {};

// "Any key" is any key: keys without a character, with modifiers, and sequences nobody knows.
TEST_P(AnyKey, EndsTheProgram) {
  const KeyCase& c = GetParam();
  VirtualTerminalRun run(c.program, testing::MakeTempDirectory(c.name), With(Terminal(c.term), "VELMO_TERMINAL_GRAPHICS", "blocks"));
  // The switch to the alternate screen is the sign that the program has taken the terminal over.
  // The further pumping lets it get past its opening before the key arrives, while its output is
  // still being read.
  ASSERT_TRUE(run.PumpUntil([](const VirtualTerminal& screen) { return screen.AlternateScreen(); }));
  run.Pump(300);
  run.Type(c.key);
  EXPECT_EQ(ExitStatus(run.Wait()), 0);
  EXPECT_TRUE(AsFound(run.Screen()));
}

INSTANTIATE_TEST_SUITE_P(Cases, AnyKey,
                         ::testing::Values(KeyCase{"F11", "velmo1", "xterm-256color", "\x1b[23~"},
                                           KeyCase{"F12", "velmo2", "xterm-256color", "\x1b[24~"},
                                           KeyCase{"ShiftTab", "velmo1", "xterm", "\x1b[Z"},
                                           KeyCase{"CtrlAltF5", "velmo2", "xterm", "\x1b[15;7~"},
                                           KeyCase{"LinuxShiftTab", "velmo1", "linux", "\x1b\t"},
                                           KeyCase{"UnknownSequence", "velmo2", "xterm", "\x1b[99;9~"}),
                         testing::CaseName());

// Alt+Q (Esc and q in one write) is the PC's 0,16, not q, and a character outside the display's
// set is no key: velmo3 goes on after each, and q ends it.
TEST(TerminalKeysTest, AltQAndACharacterTheDisplayLacksLeaveVelmo3Running) {
  VirtualTerminalRun run("velmo3", testing::MakeTempDirectory("alt-q"),
                         With(Terminal("xterm-256color"), "VELMO_TERMINAL_GRAPHICS", "blocks"));
  ASSERT_TRUE(run.PumpUntil([](const VirtualTerminal& screen) { return screen.AlternateScreen(); }));
  for (const std::string key : {"\x1bq", "\xE2\x82\xAC"}) {
    run.Type(key);
    // Its counters change at every pass: after two changes velmo3 has checked for a key since.
    for (int change = 0; change < 2; ++change) {
      const std::string before = run.Screen().ScreenText();
      ASSERT_TRUE(run.PumpUntil([&](const VirtualTerminal& screen) { return screen.ScreenText() != before; }))
          << "velmo3 stopped showing new passes after the key " << (key[0] == 0x1b ? "Alt+Q" : "\u20AC");
    }
  }
  run.Type("q");
  EXPECT_EQ(ExitStatus(run.Wait()), 0);
  EXPECT_TRUE(AsFound(run.Screen()));
}

struct PrintedCase {
  const char* name;
  const char* graphics;
  int rows;
  int columns;
};

void PrintTo(const PrintedCase& testCase, std::ostream* out) { *out << testCase.name; }

class PrintedText : public ::testing::TestWithParam<PrintedCase> {};

// velmo3's clock and counters, and its error ending's two lines, are the terminal's own
// characters in their colour, readable at 80x25 and up.
TEST_P(PrintedText, ShowsAsText) {
  const PrintedCase& c = GetParam();
  // The clock is set to a known time, and the test looks only for "12:34:5", so it matches whether
  // the clock stands still or has run on by a few seconds.
  Environment environment = With(With(Terminal("xterm-256color", "truecolor"), "VELMO_TERMINAL_GRAPHICS", c.graphics),
                                 "VELMO_CLOCK", "12:34:56.78");
  const std::string folder = testing::MakeTempDirectory(std::string("printed-") + c.name);
  // The program is started in this folder and finds its font there. The same name is used again
  // below to make the opening fail.
  std::filesystem::copy_file(std::string(VELMO_BIN_DIR) + "/../share/velmo.qbf", folder + "/velmo.qbf");
  {
    VirtualTerminalRun run("velmo3", folder, environment, c.rows, c.columns);
    ASSERT_TRUE(run.PumpUntilText("12:34:5")) << run.Screen().ScreenText();
    const std::string screen = run.Screen().ScreenText();
    const std::size_t at = screen.find("12:34:5");
    // The line breaks before the match give its row, and the distance from the last one gives its
    // column: a break at 161 and a match at 164 make column 2. In the top row there is no break,
    // and npos wraps round so that the column is the match's own offset.
    const int row = static_cast<int>(std::count(screen.begin(), screen.begin() + static_cast<long>(at), '\n'));
    const int column = static_cast<int>(at - screen.rfind('\n', at) - 1);
    const testing::ShownCell digit = run.Screen().Cell(row, column);
    EXPECT_EQ(digit.foreground, testing::DirectColour(testing::kVgaDefaultPalette[15])) << "white";
    EXPECT_EQ(digit.background, testing::DirectColour(testing::kVgaDefaultPalette[0])) << "on the black it was printed on";
    // The counters may be drawn after the clock, so the screen is pumped until a digit appears in
    // some row beneath it. The search starts at the line break after the clock, which keeps the
    // clock's own digits from counting. If the clock has no row below it, both searches give npos
    // and the condition stays false.
    EXPECT_TRUE(run.PumpUntil([](const VirtualTerminal& shown) {
      const std::string text = shown.ScreenText();
      const std::size_t clock = text.find("12:34:5");
      return clock != std::string::npos && text.find_first_of("0123456789", text.find('\n', clock)) != std::string::npos;
    })) << "the counters below it: " << run.Screen().ScreenText();
    run.Type("q");
    EXPECT_EQ(ExitStatus(run.Wait()), 0);
    EXPECT_TRUE(AsFound(run.Screen()));
  }
  // The first run has ended with the block above, so the folder can be changed. The name has to be
  // free before a directory can take it.
  std::filesystem::remove(folder + "/velmo.qbf");
  std::filesystem::create_directory(folder + "/velmo.qbf");  // the font cannot be opened: the error ending
  VirtualTerminalRun run("velmo3", folder, environment, c.rows, c.columns);
  ASSERT_TRUE(run.PumpUntilText("Hit any key to return to system")) << run.Screen().ScreenText();
  EXPECT_TRUE(Shows(run.Screen(), "Path/File access error in module velmo3")) << run.Screen().ScreenText();
  run.Type("x");
  // The error ending has a status of its own: 1, where a key ends the normal run with 0 and a
  // refusal gives 2. The terminal must be restored here just the same.
  EXPECT_EQ(ExitStatus(run.Wait()), 1);
  EXPECT_TRUE(AsFound(run.Screen()));
}

// Both ways of drawing with symbols are tried at 80x25, the smallest size promised, and each once
// at a larger size. Rows come before columns in the values, the reverse of the names.
INSTANTIATE_TEST_SUITE_P(Cases, PrintedText,
                         ::testing::Values(PrintedCase{"HalfBlocks80x25", "blocks", 25, 80},
                                           PrintedCase{"Sextants80x25", "sextants", 25, 80},
                                           PrintedCase{"HalfBlocks160x60", "blocks", 60, 160},
                                           PrintedCase{"Sextants100x30", "sextants", 30, 100}),
                         testing::CaseName());

}  // namespace
}  // namespace velmo
