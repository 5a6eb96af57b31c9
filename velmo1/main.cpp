// The velmo1 program: its main routine on the host that the settings choose.
#include "command_line.h"
#include "hosts/make_host.h"
#include "velmo1.h"

// The command line is answered here (--help, --version); the routine reads none.
int main(int argc, char** argv) {
  velmo::RunCommand(argc, argv, {velmo1::kProgramName, VELMO_PROGRAM_SUMMARY, VELMO_PROGRAM_END_KEY},
                    velmo1::MainRoutine, velmo::MakeHost);
}
