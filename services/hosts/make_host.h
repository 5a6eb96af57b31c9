// The choice of host from VELMO_HOST.
#pragma once

#include <memory>

#include "host.h"
#include "settings.h"

namespace velmo {

// auto: the terminal when standard input and output are terminals, else headless.
std::unique_ptr<Host> MakeHost(const Settings& settings);

}  // namespace velmo
