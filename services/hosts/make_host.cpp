// Host selection: the hosts in one table, each with its name, whether auto may take it here, and
// its maker, which gets the run's settings whole.
#include "hosts/make_host.h"

#include <unistd.h>

#include <array>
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

bool DisplayServerNamed() { return !NamedDisplayServers().empty(); }
bool OnTerminal() { return ::isatty(STDIN_FILENO) != 0 && ::isatty(STDOUT_FILENO) != 0; }
bool NeverByItself() { return false; }

// How a maker was asked: by name (it says why it cannot, as a SettingError) or by auto (it
// returns nullptr, saying why in `whyNot`, and the next host is tried).
enum class Asked { kByName, kByAuto };

std::unique_ptr<Host> MakeHeadless(const Settings& settings, Asked, std::string&) {
  // Every program waits for a key: without a script it would run for ever, saying nothing.
  if (settings.keys.empty() && !settings.stopAtStep) {
    throw SettingError(kKeysSetting,
                       "a headless run needs the keys it is to read, such as VELMO_KEYS=100:q "
                       "(q at the 100th keyboard read); without them it would never end");
  }
  return std::make_unique<HeadlessHost>();
}

std::unique_ptr<Host> MakeTerminal(const Settings& settings, Asked, std::string&) {
  return std::make_unique<TerminalHost>(STDIN_FILENO, STDOUT_FILENO, settings);
}

// By name, SDL chooses the driver and every failure is said; by auto, only the servers the
// environment names are tried, and a window that cannot be had (no module, no SDL2) leaves the
// choice to the next host.
std::unique_ptr<Host> MakeWindow(const Settings& settings, Asked asked, std::string& whyNot) {
  WindowHostResult window = LoadWindowHost(settings, asked == Asked::kByAuto ? NamedDisplayServers() : std::vector<std::string>{});
  if (window.host) return std::move(window.host);
  if (asked == Asked::kByAuto) {
    // A display server is named: what kept the window away is what the user needs to know.
    whyNot = window.unavailable == WindowUnavailable::kNoDisplay ? "no display server could be reached (" + window.why + ")"
                                                                  : window.why;
    return nullptr;
  }
  if (window.unavailable != WindowUnavailable::kNoDisplay) throw SettingError(kHostSetting, window.why);
  throw SettingError(kHostSetting, "no display server could be reached for the window (" + window.why + ")");
}

struct HostEntry {
  HostKind kind;
  const char* name;        // as VELMO_HOST names it
  bool (*canRunHere)();    // whether auto may take it here
  std::unique_ptr<Host> (*make)(const Settings& settings, Asked asked, std::string& whyNot);
};

// In the order auto tries them.
constexpr std::array<HostEntry, 3> kHosts{{
    {HostKind::kWindow, "window", DisplayServerNamed, MakeWindow},
    {HostKind::kTerminal, "terminal", OnTerminal, MakeTerminal},
    {HostKind::kHeadless, "headless", NeverByItself, MakeHeadless},
}};

}  // namespace

std::unique_ptr<Host> MakeHost(const Settings& settings) {
  std::string whyNot;
  for (const HostEntry& entry : kHosts) {
    if (entry.kind == settings.host) return entry.make(settings, Asked::kByName, whyNot);
  }
  std::string noWindow = "no display server (DISPLAY, WAYLAND_DISPLAY)";
  for (const HostEntry& entry : kHosts) {
    if (!entry.canRunHere()) continue;
    if (std::unique_ptr<Host> host = entry.make(settings, Asked::kByAuto, whyNot)) return host;
    if (entry.kind == HostKind::kWindow) noWindow = whyNot;
  }
  throw SettingError(kHostSetting, "no display found: " + noWindow +
                                       ", and no terminal to fall back to; set VELMO_HOST=headless and the keys to "
                                       "read in VELMO_KEYS (such as VELMO_KEYS=100:q) to run without one");
}

}  // namespace velmo
