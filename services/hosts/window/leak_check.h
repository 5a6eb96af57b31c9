// Keeping SDL's driver libraries in the leak checker's view (sanitizer builds only; elsewhere
// this does nothing).
#pragma once

namespace velmo {

// SDL unloads its driver libraries (Xlib, D-Bus, Mesa) when video stops, so what they keep for
// the life of the process would be reported at exit from unknown modules. Pinning every library
// loaded so far keeps their names, which the leak checker's suppressions (in the .cpp) match.
void KeepDriverLibrariesLoaded();

}  // namespace velmo
