// The program's entry on the host the build chooses with (hosts/make_host.h: the native hosts, or
// the browser's).
#include "run_program.h"

#include "command_line.h"
#include "hosts/make_host.h"

namespace velmo {

void RunProgram(int argc, char** argv, const char* programName, const char* summary, const char* endKey,
                void (*mainRoutine)()) {
  RunCommand(argc, argv, {programName, summary, endKey}, mainRoutine, MakeHost);
}

}  // namespace velmo
