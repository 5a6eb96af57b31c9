// Host selection in the browser build: the page is the display. The headless and terminal hosts
// are not built in (the headless one would show nothing and, without threads, freeze the page),
// and a setting whose output would land where no user can see it is refused like a bad value.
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
  // The program's files live in the page's memory and are gone when it ends.
  if (!settings.snapshots.empty()) {
    throw SettingError("VELMO_SNAP", "snapshots are not available in the browser: it has no folder to write them to");
  }
  if (settings.keyLogPath) {
    throw SettingError("VELMO_KEYLOG", "a key log is not available in the browser: it has no folder to write it to");
  }
  return std::make_unique<BrowserHost>(Bridge());
}

}  // namespace velmo
