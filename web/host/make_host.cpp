// Host selection in the browser build: the page is the display; the headless host stays
// available for scripted runs.
#include "hosts/make_host.h"

#include "errors.h"
#include "hosts/headless_host.h"
#include "browser_bridge.h"
#include "browser_host.h"

namespace velmo {

std::unique_ptr<Host> MakeHost(const Settings& settings) {
  switch (settings.host) {
    case HostKind::kHeadless:
      return std::make_unique<HeadlessHost>(settings.keys);
    case HostKind::kTerminal:
      throw SettingError("VELMO_HOST", "the terminal host is not built into the browser build");
    case HostKind::kAuto:
    case HostKind::kWindow:
      break;
  }
  return std::make_unique<BrowserHost>(Bridge(), settings.keys);
}

}  // namespace velmo
