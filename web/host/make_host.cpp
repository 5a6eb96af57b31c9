// Host selection in the browser build: the page is the display. The headless and terminal hosts
// are not built in (the headless one would show nothing and, without threads, freeze the page).
#include "hosts/make_host.h"

#include "browser_bridge.h"
#include "browser_host.h"
#include "errors.h"

namespace velmo {

std::unique_ptr<Host> MakeHost(const Settings& settings) {
  switch (settings.host) {
    case HostKind::kHeadless:
      throw SettingError("VELMO_HOST", "the headless host is not built into the browser build");
    case HostKind::kTerminal:
      throw SettingError("VELMO_HOST", "the terminal host is not built into the browser build");
    case HostKind::kAuto:
    case HostKind::kWindow:
      break;
  }
  return std::make_unique<BrowserHost>(Bridge(), settings.keys);
}

}  // namespace velmo
