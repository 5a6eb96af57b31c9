// Host selection.
#include "hosts/make_host.h"

#include <unistd.h>

#include <cstdlib>

#include "errors.h"
#include "hosts/headless_host.h"
#include "hosts/terminal_host.h"
#include "hosts/window_host.h"

namespace velmo {
namespace {

constexpr const char* kHostSetting = "VELMO_HOST";

bool DisplayServerNamed() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

bool OnTerminal() { return ::isatty(STDIN_FILENO) != 0 && ::isatty(STDOUT_FILENO) != 0; }

std::unique_ptr<Host> MakeTerminalHost(const Settings& settings) {
  return std::make_unique<TerminalHost>(STDIN_FILENO, STDOUT_FILENO, settings.terminalGraphics);
}

}  // namespace

std::unique_ptr<Host> MakeHost(const Settings& settings) {
  std::string why;
  switch (settings.host) {
    case HostKind::kHeadless:
      return std::make_unique<HeadlessHost>(settings.keys);
    case HostKind::kTerminal:
      return MakeTerminalHost(settings);
    case HostKind::kWindow:
      if (std::unique_ptr<Host> window = WindowHost::Create(why)) return window;
      throw SettingError(kHostSetting, "no display server could be reached for the window (" + why + ")");
    case HostKind::kAuto:
      break;
  }
  if (DisplayServerNamed()) {
    if (std::unique_ptr<Host> window = WindowHost::Create(why)) return window;
  }
  if (OnTerminal()) return MakeTerminalHost(settings);
  throw SettingError(kHostSetting,
                     "no display found: no display server (DISPLAY, WAYLAND_DISPLAY) and no terminal; "
                     "set VELMO_HOST=headless to run without one");
}

}  // namespace velmo
