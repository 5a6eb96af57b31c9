// Sanitizer builds: pinned driver libraries, which the leak checker's suppressions name
// (in hosts/window_loader.cpp, the program's side: a module's would not be seen).
#include "hosts/window/leak_check.h"

#if VELMO_SANITIZE
#include <dlfcn.h>
#include <link.h>

#include <cstddef>
#endif

namespace velmo {

void KeepDriverLibrariesLoaded() {
#if VELMO_SANITIZE
  dl_iterate_phdr(
      [](struct dl_phdr_info* info, std::size_t, void*) {
        if (info->dlpi_name != nullptr && *info->dlpi_name != '\0') {
          ::dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
#endif
}

}  // namespace velmo
