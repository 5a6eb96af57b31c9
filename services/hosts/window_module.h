// The boundary between a program and the window host, which lives in a module of its own
// (velmo-window.so, loaded only when the window is chosen) so that a run in the terminal or
// headless loads none of SDL's libraries. Both sides are built from the same sources in one build:
// the types that cross are the services' own, and the module carries its own copy of the code
// that has no state (the picture, its viewer, the PC's keys, the files it writes). What holds the
// run's state is the program's, and the module reaches it only through the calls below.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "hosts/host.h"
#include "settings.h"

namespace velmo {

// The module's two entry points, looked up by these names; the programs export nothing.
inline constexpr const char* kWindowModuleStampSymbol = "VelmoWindowModuleStamp";
inline constexpr const char* kCreateWindowHostSymbol = "VelmoCreateWindowHost";

// The build the module belongs to: the version and a digest of the headers whose types cross
// the boundary. A module of another build is refused, not run.
using WindowModuleStamp = const char* (*)();
// What the module may ask of the program that loaded it: the one record of an end asked for,
// and the one machine, which are the program's.
struct WindowModuleCalls {
  // Sleeps until `wakeUp`, or only until an end is asked for (the program's signal handlers
  // wake it): the window host's pace.
  void (*sleepUntilEndOr)(std::chrono::steady_clock::time_point wakeUp) = nullptr;
  // Whether an end was asked for, and the descriptor that becomes readable when one is (-1 where
  // no end can be asked for from outside): the watch over a display that stops answering.
  bool (*endWasRequested)() = nullptr;
  int (*endRequestDescriptor)() = nullptr;
  // The window or its display went away: the run ends at the machine's next look.
  void (*requestEndForLostDevice)() = nullptr;
  // The display went away inside Xlib, whose handler must not return: the outputs are completed
  // without the host and the process exits. Does not return.
  void (*endRunWithoutHost)() = nullptr;
};

// Starts SDL's video on the first of `drivers` that works (SDL's own choice when empty) and
// makes the window host with the run's `settings`, whole; nullptr with the reason in `why` when
// no display can be reached. `calls` are kept for the life of the process. The host is deleted
// by the caller; the module stays loaded until the process ends.
using CreateWindowHost = Host* (*)(const WindowModuleCalls& calls, const Settings& settings,
                                   const std::vector<std::string>& drivers, std::string& why);

}  // namespace velmo
