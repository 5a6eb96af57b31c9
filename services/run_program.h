// The entry of a program on the screen services: its main() hands RunProgram its command line,
// what the program is, and its main routine.
#pragma once

namespace velmo {

// Answers the command line as command-line programs do (--help: usage, what the program shows,
// `summary`, the key that ends it, `endKey` or "" for any key, and the settings; --version;
// anything else is refused), else runs `mainRoutine` as the program `programName` on the host
// the settings choose (VELMO_HOST and the others, read from the environment). Then ends the
// process with the exit status: 0 for every normal end (EndProgram, the routine's return, the
// window's close button), 1 after the error ending or when the terminal or display went away, 2
// for a bad setting, a refused command line or an output that could not be written. A run ended
// by a signal completes its outputs and then dies by that signal. Never returns.
[[noreturn]] void RunProgram(int argc, char** argv, const char* programName, const char* summary, const char* endKey,
                             void (*mainRoutine)());

}  // namespace velmo
