// The programs' --help and --version. The settings' lines say what the README's table says, in
// one line each; a test holds them to the README's list of settings.
#include "command_line.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace velmo {
namespace {

struct SettingLine {
  const char* name;
  const char* meaning;
};

// PrintHelp prints these in this order and pads each name to 23 characters, the length of
// VELMO_TERMINAL_GRAPHICS; a longer name would push its meaning out of the column.
constexpr SettingLine kSettings[] = {
    {"VELMO_HOST", "auto (default), window, terminal or headless"},
    {"VELMO_KEYS", "scripted keys: N:KEY,... (KEY waits before read N)"},
    {"VELMO_SNAP", "snapshots: WHEN:PATH,... (a read number or end)"},
    {"VELMO_CLOCK", "a time of day, HH:MM:SS.hh (fixed) or HH:MM:SS.hh+"},
    {"VELMO_SPEED", "1 (the reference PC), 0.1 to 1000, or max"},
    {"VELMO_TERMINAL_GRAPHICS", "auto (default), blocks, sextants, sixel or kitty"},
    {"VELMO_RECORD", "PATH: record what is shown as an animated GIF"},
    {"VELMO_KEYLOG", "PATH: write the keys read, to replay with VELMO_KEYS"},
    {"VELMO_WINDOW_SIZE", "the window's first size, WxH, 640x480 to 3840x2880"},
    {"VELMO_FULLSCREEN", "1: start the window in full screen"},
};

// "Any key", or the end key with its capital ("q or Q").
std::string EndKeyText(const char* endKey) {
  // An empty key stands for any key; the pointer itself must not be null, since its first
  // character is read at once.
  if (endKey[0] == '\0') return "Any key";
  std::string text = endKey;
  // Only a lone lowercase letter gets its capital: "q" becomes "q or Q", while "Esc" or "Q" stays
  // as written. The casts matter because the character functions are undefined for negative
  // values.
  if (text.size() == 1 && std::islower(static_cast<unsigned char>(text[0]))) {
    text += std::string(" or ") + static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  }
  return text;
}

// The argument as one line: its control characters as '?'.
std::string Shown(const char* argument) {
  std::string shown(argument);
  for (char& c : shown) {
    // Compared as unsigned, bytes from 0x80 up pass unchanged, so UTF-8 text survives; where char
    // is signed, they would otherwise count as below 0x20.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}

void PrintHelp(const ProgramDescription& program, std::FILE* out) {
  std::fprintf(out, "Usage: %s [--help | --version]\n", program.name);
  std::fprintf(out, "The Velmo screens' %s. %s ends it.\n", program.summary, EndKeyText(program.endKey).c_str());
  std::fprintf(out,
               "It takes no arguments: settings in the environment choose what shows it and drive it.\n\n"
               "Settings:\n");
  for (const SettingLine& setting : kSettings) std::fprintf(out, "  %-23s %s\n", setting.name, setting.meaning);
  std::fprintf(out, "\nSee %s(6) and velmo(7).\n", program.name);
}

}  // namespace

const char* BuildVersion() { return VELMO_VERSION; }

int AnswerCommandLine(int argc, const char* const* argv, const ProgramDescription& program, std::FILE* out,
                      std::FILE* errors) {
  // Also covers an argc of 0, so argv[1] is read only when it is an argument.
  if (argc <= 1) return -1;
  const char* argument = argv[1];
  // The count is part of the test: "--help extra" is refused with status 2, and the message quotes
  // "--help", the first argument.
  if (argc == 2 && std::strcmp(argument, "--help") == 0) {
    PrintHelp(program, out);
  } else if (argc == 2 && std::strcmp(argument, "--version") == 0) {
    std::fprintf(out, "%s %s\n", program.name, BuildVersion());
  } else {
    std::fprintf(errors, "%s: unknown argument '%s': it takes none (see %s --help)\n", program.name,
                 Shown(argument).c_str(), program.name);
    return 2;
  }
  // Output is buffered, so a full disk may show only at the flush; ferror also catches a write
  // that failed earlier.
  if (std::fflush(out) == 0 && std::ferror(out) == 0) return 0;
  std::fprintf(errors, "%s: standard output: %s\n", program.name, std::strerror(errno));
  return 2;
}

void RunCommand(int argc, const char* const* argv, const ProgramDescription& program, void (*mainRoutine)(),
                const HostFactory& makeHost) {
  const int status = AnswerCommandLine(argc, argv, program, stdout, stderr);
  // RunProgram is called only for -1, so an answered or refused command line never starts the
  // program.
  std::exit(status >= 0 ? status : RunProgram(program.name, mainRoutine, makeHost));
}

}  // namespace velmo
