// The velmo2 program: its main routine on the host that the settings choose.
#include "hosts/make_host.h"
#include "program.h"
#include "velmo2.h"

int main() { return velmo::RunProgram(velmo2::kProgramName, velmo2::MainRoutine, velmo::MakeHost); }
