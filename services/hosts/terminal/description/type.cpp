// The terminal database read through tinfo. The entry is loaded into a terminal structure of its
// own and freed again, so nothing of it stays in the library's globals.
#include "hosts/terminal/description/type.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include <langinfo.h>
#include <locale.h>

#include "hosts/pc_keys.h"
#include "quoting.h"

// Last: term.h defines many short macros.
#include <curses.h>
#include <term.h>

namespace velmo {
namespace {

// Families whose members all place the cursor with the ANSI sequences, for a TERM of theirs the
// database does not have (a terminal's own entry not installed on the machine one logged in to).
constexpr std::array<std::string_view, 22> kAnsiFamilies{
    "xterm", "screen", "tmux",  "rxvt",    "linux",   "vt100", "vt102",  "vt220", "vt320",   "vt420", "vt520",
    "kitty", "foot",   "st",    "wezterm", "konsole", "gnome", "putty",  "vte",   "mintty",  "alacritty", "contour"};

bool InAnsiFamily(std::string_view name) {
  for (const std::string_view family : kAnsiFamilies) {
    if (name == family || (name.size() > family.size() && name.substr(0, family.size()) == family &&
                           name[family.size()] == '-')) {
      return true;
    }
  }
  return false;
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

struct KeyCapability {
  const char* name;
  NamedKey key;
  KeyModifiers modifiers;
};

// The keys whose capability means the same on every terminal. F13 and up are left to the decoder:
// xterm sends them for Shift+F1.., rxvt and the Linux console for Shift+F3...
constexpr KeyCapability kKeyCapabilities[] = {
    {"kcuu1", NamedKey::kUp, {}},        {"kcud1", NamedKey::kDown, {}},     {"kcub1", NamedKey::kLeft, {}},
    {"kcuf1", NamedKey::kRight, {}},     {"khome", NamedKey::kHome, {}},     {"kend", NamedKey::kEnd, {}},
    {"kpp", NamedKey::kPageUp, {}},      {"knp", NamedKey::kPageDown, {}},   {"kich1", NamedKey::kInsert, {}},
    {"kdch1", NamedKey::kDelete, {}},    {"kcbt", NamedKey::kBackTab, {}},   {"kb2", NamedKey::kBegin, {}},
    {"ka1", NamedKey::kHome, {}},        {"ka3", NamedKey::kPageUp, {}},     {"kc1", NamedKey::kEnd, {}},
    {"kc3", NamedKey::kPageDown, {}},    {"kf1", NamedKey::kF1, {}},         {"kf2", NamedKey::kF2, {}},
    {"kf3", NamedKey::kF3, {}},          {"kf4", NamedKey::kF4, {}},         {"kf5", NamedKey::kF5, {}},
    {"kf6", NamedKey::kF6, {}},          {"kf7", NamedKey::kF7, {}},         {"kf8", NamedKey::kF8, {}},
    {"kf9", NamedKey::kF9, {}},          {"kf10", NamedKey::kF10, {}},       {"kf11", NamedKey::kF11, {}},
    {"kf12", NamedKey::kF12, {}},        {"kLFT", NamedKey::kLeft, {true}},  {"kRIT", NamedKey::kRight, {true}},
    {"kHOM", NamedKey::kHome, {true}},   {"kEND", NamedKey::kEnd, {true}},   {"kNXT", NamedKey::kPageDown, {true}},
    {"kPRV", NamedKey::kPageUp, {true}}, {"kIC", NamedKey::kInsert, {true}}, {"kDC", NamedKey::kDelete, {true}},
};

// The extended capabilities of xterm's entries: kUP3 is Alt+Up, kUP5 Ctrl+Up, ... (the digit is
// xterm's modifier parameter).
struct ModifiedKeyName {
  const char* stem;
  NamedKey key;
};
constexpr ModifiedKeyName kModifiedKeyNames[] = {
    {"kUP", NamedKey::kUp},     {"kDN", NamedKey::kDown},   {"kLFT", NamedKey::kLeft},    {"kRIT", NamedKey::kRight},
    {"kHOM", NamedKey::kHome},  {"kEND", NamedKey::kEnd},   {"kNXT", NamedKey::kPageDown}, {"kPRV", NamedKey::kPageUp},
    {"kIC", NamedKey::kInsert}, {"kDC", NamedKey::kDelete},
};

// A string capability, or nullptr when the entry has none (tigetstr gives -1 for a name that is
// not a string capability).
const char* StringCapability(const char* name) {
  const char* value = ::tigetstr(name);
  if (value == reinterpret_cast<const char*>(-1) || value == nullptr || *value == '\0') return nullptr;
  return value;
}

void AddKey(TerminalType& type, const char* capability, const std::string& key) {
  if (const char* sequence = StringCapability(capability)) type.keySequences.emplace_back(sequence, key);
}

// ECMA-48's cursor position, "\E[%i%p1%d;%p2%dH" (with a delay on some, "$<5>"): the one we
// write. A VT52 places it with "\EY" and two characters instead.
bool AnsiCursorAddressing(const char* cup) {
  const std::string_view sequence(cup);
  return StartsWith(sequence, "\x1b[") && sequence.find('H') != std::string_view::npos;
}

void ReadEntry(TerminalType& type) {
  const char* cup = StringCapability("cup");
  type.addressesCursor = cup != nullptr;
  type.ansiCursor = cup != nullptr && AnsiCursorAddressing(cup);
  type.colours = std::max(::tigetnum("colors"), 0);
  type.directColour = type.directColour || ::tigetflag("Tc") > 0 || ::tigetflag("RGB") > 0;
  for (const KeyCapability& capability : kKeyCapabilities) {
    AddKey(type, capability.name, PcKey(capability.key, capability.modifiers));
  }
  for (const ModifiedKeyName& name : kModifiedKeyNames) {
    for (int parameter = 2; parameter <= 8; ++parameter) {
      const std::string capability = std::string(name.stem) + std::to_string(parameter);
      AddKey(type, capability.c_str(), PcKey(name.key, ModifiersOfParameter(parameter)));
    }
  }
}

// Loads the entry into a structure of its own; false when the database has none.
bool LoadEntry(const std::string& name, TerminalType& type) {
  TERMINAL* previous = cur_term;
  int status = 0;
  if (::setupterm(name.c_str(), -1, &status) != OK) {
    ::set_curterm(previous);
    return false;
  }
  ReadEntry(type);
  ::del_curterm(::set_curterm(previous));
  return true;
}

bool NamesTrueColour(const char* colorTerm) {
  return colorTerm != nullptr && (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0);
}

}  // namespace

TerminalType DescribeTerminal(const char* term, const char* colorTerm, const char* tmux, const char* sty) {
  TerminalType type;
  type.name = term != nullptr ? term : "";
  type.directColour = NamesTrueColour(colorTerm);
  if (tmux != nullptr && *tmux != '\0') {
    type.multiplexer = Multiplexer::kTmux;
  } else if (sty != nullptr && *sty != '\0') {
    type.multiplexer = Multiplexer::kScreen;
  } else if (StartsWith(type.name, "tmux")) {
    type.multiplexer = Multiplexer::kTmux;
  } else if (StartsWith(type.name, "screen")) {
    type.multiplexer = Multiplexer::kScreen;
  }
  type.linuxConsole = type.name == "linux" || StartsWith(type.name, "linux-");
  if (!type.name.empty()) type.known = LoadEntry(type.name, type);
  if (!type.known && InAnsiFamily(type.name)) {
    type.addressesCursor = true;
    type.ansiCursor = true;
    type.colours = type.name.find("256color") != std::string::npos ? 256 : 8;
  }
  return type;
}

// Terminals that draw the block elements and sextants as graphics of their own: foot, kitty,
// WezTerm, contour; VTE from 0.64 (GNOME Terminal and others); Windows Terminal.
bool KnownToDrawSextants(const TerminalType& type, const char* vteVersion, const char* termProgram, const char* wtSession) {
  constexpr int kFirstVteWithSextants = 6400;
  if (type.multiplexer != Multiplexer::kNone || type.linuxConsole) return false;
  for (const std::string_view family : {"foot", "xterm-kitty", "wezterm", "contour"}) {
    if (StartsWith(type.name, family)) return true;
  }
  if (vteVersion != nullptr && std::atoi(vteVersion) >= kFirstVteWithSextants) return true;
  if (termProgram != nullptr && std::strcmp(termProgram, "WezTerm") == 0) return true;
  return wtSession != nullptr && *wtSession != '\0';
}

TerminalType DescribeTerminalFromEnvironment() {
  TerminalType type = DescribeTerminal(std::getenv("TERM"), std::getenv("COLORTERM"), std::getenv("TMUX"), std::getenv("STY"));
  type.drawsSextants = KnownToDrawSextants(type, std::getenv("VTE_VERSION"), std::getenv("TERM_PROGRAM"), std::getenv("WT_SESSION"));
  return type;
}

std::string TerminalRefusal(const TerminalType& type) {
  if (type.ansiCursor) return "";
  if (type.name.empty()) {
    return "not set: the terminal host needs the terminal's type to place its cursor (set TERM, or run with "
           "VELMO_HOST=headless)";
  }
  if (!type.known) {
    return Quoted(type.name) + " is not in the terminal database, so how to place its cursor is not known (set TERM "
           "to a type it has, or run with VELMO_HOST=headless)";
  }
  if (!type.addressesCursor) {
    return Quoted(type.name) + " cannot place its cursor, so it cannot show a screen (run in a terminal that can, or "
           "with VELMO_HOST=headless)";
  }
  return Quoted(type.name) + " does not place its cursor as the ANSI terminals do, so it cannot show a screen (run in "
         "a terminal that does, such as xterm, or with VELMO_HOST=headless)";
}

TerminalLocale DescribeLocale(const char* lcAll, const char* lcCtype, const char* lang) {
  TerminalLocale locale;
  for (const auto& [setting, value] : {std::pair{"LC_ALL", lcAll}, {"LC_CTYPE", lcCtype}, {"LANG", lang}}) {
    if (value == nullptr || *value == '\0') continue;
    locale.setting = setting;
    locale.name = value;
    break;
  }
  if (locale.setting.empty()) return locale;
  std::string characterSet;
  if (const locale_t installed = ::newlocale(LC_CTYPE_MASK, locale.name.c_str(), static_cast<locale_t>(nullptr))) {
    characterSet = ::nl_langinfo_l(CODESET, installed);
    ::freelocale(installed);
  } else if (const std::size_t dot = locale.name.find('.'); dot != std::string::npos) {
    characterSet = locale.name.substr(dot + 1, locale.name.find('@', dot) - dot - 1);
  }
  std::string simple;
  for (const char c : characterSet) {
    if (c != '-' && c != '_') simple += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  locale.utf8 = simple == "utf8";
  return locale;
}

TerminalLocale DescribeLocaleFromEnvironment() {
  return DescribeLocale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

std::string LocaleRefusal(const TerminalLocale& locale) {
  if (locale.utf8) return "";
  return Quoted(locale.name) + " is not a UTF-8 locale, and the terminal host writes UTF-8 (set " + locale.setting +
         " to a UTF-8 locale such as C.UTF-8 where the terminal shows UTF-8, or run with VELMO_HOST=headless)";
}

}  // namespace velmo
