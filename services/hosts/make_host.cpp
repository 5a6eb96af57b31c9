// Host selection.
#include "hosts/make_host.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "errors.h"
#include "hosts/headless/host.h"
#include "hosts/terminal/host.h"
#include "hosts/window_loader.h"

namespace velmo {
namespace {

constexpr const char* kHostSetting = "VELMO_HOST";
constexpr const char* kKeysSetting = "VELMO_KEYS";

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// The SDL video drivers for the display servers the environment names; only these are tried,
// so that a missing server costs no attempts (and no messages) from the others.
std::vector<std::string> NamedDisplayServers() {
  std::vector<std::string> drivers;
  if (Named("DISPLAY")) drivers.emplace_back("x11");
  if (Named("WAYLAND_DISPLAY")) drivers.emplace_back("wayland");
  return drivers;
}

bool OnTerminal() { return ::isatty(STDIN_FILENO) != 0 && ::isatty(STDOUT_FILENO) != 0; }

std::unique_ptr<Host> MakeTerminalHost(const Settings& settings) {
  return std::make_unique<TerminalHost>(STDIN_FILENO, STDOUT_FILENO, settings.terminalGraphics);
}

}  // namespace

std::unique_ptr<Host> MakeHost(const Settings& settings) {
  switch (settings.host) {
    case HostKind::kHeadless:
      // Every program waits for a key: without a script it would run for ever, saying nothing.
      if (settings.keys.empty() && !settings.stopAtStep) {
        throw SettingError(kKeysSetting,
                           "a headless run needs the keys it is to read, such as VELMO_KEYS=100:q "
                           "(q at the 100th keyboard read); without them it would never end");
      }
      return std::make_unique<HeadlessHost>();
    case HostKind::kTerminal:
      return MakeTerminalHost(settings);
    case HostKind::kWindow: {
      WindowHostResult window = LoadWindowHost(settings, {});
      if (window.host) return std::move(window.host);
      if (window.unavailable != WindowUnavailable::kNoDisplay) throw SettingError(kHostSetting, window.why);
      throw SettingError(kHostSetting, "no display server could be reached for the window (" + window.why + ")");
    }
    case HostKind::kAuto:
      break;
  }
  // The window module is loaded only when a display server is named; without it (or SDL2) the
  // terminal is taken as when no server can be reached.
  const std::vector<std::string> servers = NamedDisplayServers();
  std::string noWindow = "no display server (DISPLAY, WAYLAND_DISPLAY)";
  if (!servers.empty()) {
    WindowHostResult window = LoadWindowHost(settings, servers);
    if (window.host) return std::move(window.host);
    // A display server is named: what kept the window away is what the user needs to know.
    noWindow = window.unavailable == WindowUnavailable::kNoDisplay ? "no display server could be reached (" + window.why + ")"
                                                                    : window.why;
  }
  if (OnTerminal()) return MakeTerminalHost(settings);
  throw SettingError(kHostSetting, "no display found: " + noWindow +
                                       ", and no terminal to fall back to; set VELMO_HOST=headless and the keys to "
                                       "read in VELMO_KEYS (such as VELMO_KEYS=100:q) to run without one");
}

}  // namespace velmo
