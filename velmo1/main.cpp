// The velmo1 program: its main routine on the host that the settings choose.
#include "hosts/make_host.h"
#include "program.h"
#include "velmo1.h"

int main() { return velmo::RunProgram(velmo1::kProgramName, velmo1::MainRoutine, velmo::MakeHost); }
