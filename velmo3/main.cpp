// The velmo3 program: its main routine on the host that the settings choose.
#include "command_line.h"
#include "hosts/make_host.h"
#include "velmo3.h"

// The command line is answered here (--help, --version); the routine reads none.
int main(int argc, char** argv) {
  velmo::RunCommand(argc, argv, {velmo3::kProgramName, VELMO_PROGRAM_SUMMARY, VELMO_PROGRAM_END_KEY},
                    velmo3::MainRoutine, velmo::MakeHost);
}
