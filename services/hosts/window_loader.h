// Finding and loading the window host's module when the window is chosen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hosts/host.h"
#include "settings.h"

namespace velmo {

// Why no window host could be made.
enum class WindowUnavailable {
  kNotInstalled,   // no module where it belongs
  kCannotLoad,     // the module or a library it needs (SDL2) cannot be loaded, or it is another build's
  kNoDisplay,      // the module loaded, but no display server could be reached
};

struct WindowHostResult {
  std::unique_ptr<Host> host;  // nullptr when unavailable
  WindowUnavailable unavailable = WindowUnavailable::kNoDisplay;
  std::string why;  // what failed, in a few words, when unavailable
};

// The window host on the first of `drivers` that works (SDL's choice when empty), made with the
// run's `settings`. The module is
// velmo-window.so in the program's own library folder, found from where the running program is
// (never from the current folder or the environment), else at the folder it was installed to.
// Loaded once; it stays loaded until the process ends.
WindowHostResult LoadWindowHost(const Settings& settings, const std::vector<std::string>& drivers);

// Where the module is looked for, in order.
std::vector<std::string> WindowModulePaths();

}  // namespace velmo
