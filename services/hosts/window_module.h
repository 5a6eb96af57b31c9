// The boundary between a program and the window host, which lives in a module of its own
// (velmo-window.so, loaded only when the window is chosen) so that a run in the terminal or
// headless loads none of SDL's libraries. Both sides are built from the same sources in one build.
#pragma once

#include <string>
#include <vector>

#include "hosts/host.h"
#include "settings.h"

namespace velmo {

// The module's two entry points, looked up by these names. Everything else of the services it
// uses is the program's own, which the programs export: one machine, one keyboard buffer, one
// record of an end asked for.
inline constexpr const char* kWindowModuleStampSymbol = "VelmoWindowModuleStamp";
inline constexpr const char* kCreateWindowHostSymbol = "VelmoCreateWindowHost";

// The build the module belongs to: the version and a digest of the headers whose types cross
// the boundary. A module of another build is refused, not run.
using WindowModuleStamp = const char* (*)();
// Starts SDL's video on the first of `drivers` that works (SDL's own choice when empty) and
// makes the window host with the run's `settings`; nullptr with the reason in `why` when no
// display can be reached. The host is deleted by the caller; the module stays loaded until the
// process ends.
using CreateWindowHost = Host* (*)(const Settings& settings, const std::vector<std::string>& drivers, std::string& why);

}  // namespace velmo
