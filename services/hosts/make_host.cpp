// Host selection.
#include "hosts/make_host.h"

#include <unistd.h>

#include "errors.h"
#include "hosts/headless_host.h"
#include "hosts/terminal_host.h"

namespace velmo {

std::unique_ptr<Host> MakeHost(const Settings& settings) {
  switch (settings.host) {
    case HostKind::kHeadless:
      return std::make_unique<HeadlessHost>(settings.keys);
    case HostKind::kTerminal:
      return std::make_unique<TerminalHost>(STDIN_FILENO, STDOUT_FILENO);
    case HostKind::kWindow:
      throw SettingError("VELMO_HOST", "the window host is not built into this program");
    case HostKind::kAuto:
      break;
  }
  if (::isatty(STDIN_FILENO) != 0 && ::isatty(STDOUT_FILENO) != 0) {
    return std::make_unique<TerminalHost>(STDIN_FILENO, STDOUT_FILENO);
  }
  return std::make_unique<HeadlessHost>(settings.keys);
}

}  // namespace velmo
