// The velmo3 program: its main routine on the host that the settings choose.
#include "hosts/make_host.h"
#include "program.h"
#include "velmo3.h"

int main() { return velmo::RunProgram(velmo3::kProgramName, velmo3::MainRoutine, velmo::MakeHost); }
