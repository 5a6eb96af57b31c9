// What a program answers on its command line, as command-line programs do: --help (usage and
// settings) and --version on standard output with status 0. The programs take no arguments (the
// routines read none): anything else is refused in one line naming --help, with status 2.
#pragma once

#include <cstdio>

#include "program.h"

namespace velmo {

struct ProgramDescription {
  const char* name;
  const char* summary;  // what it shows, a few words
  const char* endKey;   // the one key that ends it, "" for any key
};

// The status for a command line that is answered here; -1 when it is empty and the program runs.
int AnswerCommandLine(int argc, const char* const* argv, const ProgramDescription& program, std::FILE* out,
                      std::FILE* errors);

// Answers the command line, else runs the program as RunProgram does; then ends the process with
// the status. It never returns: a return from main does not end every build's process (the
// browser's build without threads, whose main is suspended at each sleep, would keep running).
[[noreturn]] void RunCommand(int argc, const char* const* argv, const ProgramDescription& program,
                             void (*mainRoutine)(), const HostFactory& makeHost);

// The build's version (the project's), one source for every command.
const char* BuildVersion();

}  // namespace velmo
