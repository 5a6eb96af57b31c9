// What is known about the terminal before anything is written to it: its entry in the terminal
// database (terminfo, through ncurses' tinfo) for TERM, and what the environment says (COLORTERM,
// a multiplexer's TMUX or STY).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace velmo {

enum class Multiplexer { kNone, kTmux, kScreen };

struct TerminalType {
  std::string name;            // TERM; "" when unset
  bool known = false;          // the database has an entry for it
  bool addressesCursor = false;  // it can place its cursor anywhere (terminfo's cup)
  bool ansiCursor = false;     // and does so with the ANSI sequence (CSI row;column H) we send
  int colours = 0;             // terminfo's colors; 0 when it has none or is not known
  bool directColour = false;   // 24-bit colour: COLORTERM, or terminfo's Tc or RGB flag
  Multiplexer multiplexer = Multiplexer::kNone;
  bool linuxConsole = false;   // its font has no room for block symbols beyond the half blocks
  bool drawsSextants = false;  // known to draw Unicode 13's sextants itself, whatever its font
  // The key sequences the database gives for this terminal, with the PC key each stands for.
  std::vector<std::pair<std::string, std::string>> keySequences;
};

// Reads the database entry for `term` (nullptr for unset). `colorTerm`, `tmux` and `sty` are the
// values of COLORTERM, TMUX and STY (nullptr when unset).
TerminalType DescribeTerminal(const char* term, const char* colorTerm, const char* tmux, const char* sty);

// Whether the terminal is one known to draw the sextants itself, from TERM and what terminals
// announce of themselves (VTE_VERSION, TERM_PROGRAM, WT_SESSION); never through a multiplexer,
// whose outer terminal is not known.
bool KnownToDrawSextants(const TerminalType& type, const char* vteVersion, const char* termProgram, const char* wtSession);

// The same from the process environment.
TerminalType DescribeTerminalFromEnvironment();

// Why the terminal host cannot run on this terminal, or "" when it can: a terminal that cannot
// place its cursor would show a screen as a stream of text, and one that places it otherwise
// than the ANSI terminals (a VT52) as a stream of stray sequences.
std::string TerminalRefusal(const TerminalType& type);

// The character set the locale gives the terminal's text: the first of LC_ALL, LC_CTYPE and LANG
// that is set and not empty, as the C library takes them.
struct TerminalLocale {
  std::string setting;  // the variable that decided; "" when none is set
  std::string name;     // its value
  bool utf8 = true;     // its character set is UTF-8, or nothing says otherwise
};

// From the three values (nullptr when unset): a locale of the system's gives its character set,
// one it does not have the set its name says (none: not UTF-8, as "C" and "POSIX" are not).
// None set: UTF-8, as in every terminal of today.
TerminalLocale DescribeLocale(const char* lcAll, const char* lcCtype, const char* lang);
TerminalLocale DescribeLocaleFromEnvironment();

// Why the terminal host cannot write to a terminal of this locale (it writes UTF-8), or "".
std::string LocaleRefusal(const TerminalLocale& locale);

}  // namespace velmo
