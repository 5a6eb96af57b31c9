// The choice of host from VELMO_HOST.
#pragma once

#include <memory>

#include "hosts/host.h"
#include "settings.h"

namespace velmo {

// auto: the window when a display server can be reached (DISPLAY or WAYLAND_DISPLAY is set and
// SDL's video starts), else the terminal when standard input and output are terminals, else a
// SettingError naming VELMO_HOST. window and terminal: that host, or a SettingError saying why not.
std::unique_ptr<Host> MakeHost(const Settings& settings);

}  // namespace velmo
