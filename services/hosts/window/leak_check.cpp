// Sanitizer builds: pinned driver libraries, and suppressions naming exactly those libraries, so
// that leaks in our own code are still reported.
#include "hosts/window/leak_check.h"

#if VELMO_SANITIZE
#include <dlfcn.h>
#include <link.h>

#include <cstddef>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libX11.so\n"
         "leak:libXi.so\n"
         "leak:libXcursor.so\n"
         "leak:libXrandr.so\n"
         "leak:libxcb.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:libGLX.so\n"
         "leak:libGL.so\n"
         "leak:libEGL_mesa.so\n"
         "leak:swrast_dri.so\n"
         "leak:libLLVM\n"
         "leak:libwayland-client.so\n";
}

// The counts of what they suppressed would follow the program's own last line on standard error.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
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
