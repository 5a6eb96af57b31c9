// The entry of a program: reads the host settings, starts the host, binds the machine, runs the
// main routine and turns its ending into the process's exit status.
#pragma once

#include <functional>
#include <memory>

#include "hosts/host.h"
#include "settings.h"

namespace velmo {

using HostFactory = std::function<std::unique_ptr<Host>(const Settings& settings)>;

// Runs `mainRoutine` with the settings read from `environment`, on the host `makeHost` makes of
// them. Exit status: 0 for every normal end, 1 after the error ending or when the terminal or
// display went away, 2 for a bad setting or an output that could not be written; the first
// failure's when there are several. A run ended by SIGINT, SIGTERM, SIGHUP or SIGQUIT ends its
// outputs and then dies by that signal.
int RunProgram(const char* programName, void (*mainRoutine)(), const HostFactory& makeHost,
               const EnvironmentLookup& environment = ProcessEnvironment());

// The speed when VELMO_SPEED is unset: flat out for a host that shows no pictures (headless), so
// tests and scripts stay fast; the reference PC's pace for every host that shows the screen.
Speed DefaultSpeed(const Host& host);

// Runs `mainRoutine` on `machine` (already bound as current), with the error ending for a
// ProgramError and "Out of memory" for a failed allocation. Returns the exit status.
class Machine;
int RunOnMachine(Machine& machine, void (*mainRoutine)());

}  // namespace velmo
