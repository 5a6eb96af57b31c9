// Whether this machine could draw the window on a GPU, found without loading any OpenGL: trying
// SDL's renderer where there is none loads a software rasteriser (libGL, a DRI driver, LLVM)
// that makes threads and stays mapped for the whole run, only to lose to the surface path.
#pragma once

#include <string>

namespace velmo {

// True when `deviceFolder` (/dev) holds a GPU's device node (dri/card*, dri/renderD*, nvidiactl)
// and `alwaysSoftware` (LIBGL_ALWAYS_SOFTWARE) does not ask for software rendering.
bool GraphicsDeviceFound(const std::string& deviceFolder, const char* alwaysSoftware);

// The rendering in `renderer` (what glGetString(GL_RENDERER) says) is a software rasteriser.
bool NamesSoftwareRasteriser(const std::string& renderer);

}  // namespace velmo
