// Starting and stopping SDL's video subsystem with the hints the window host relies on.
#include "hosts/window/sdl.h"

#include <cstdlib>
#include <cstring>

#include "hosts/window/leak_check.h"

namespace velmo {

namespace {

bool ShowsNothing(const char* driver) {
  return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool StartVideo(const char* driver) {
  if (driver != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);  // SDL_VIDEODRIVER overrides
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}  // namespace

SdlVideo::SdlVideo(const std::vector<std::string>& drivers) {
  // Signals keep their usual meaning (the terminal host does the same); SDL would turn them into
  // a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window surface is the X server's shared memory image, not a texture drawn by OpenGL,
  // which on a machine without a GPU costs several times more CPU. The render path is chosen by
  // measurement (window_render_choice.h).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  if (drivers.empty()) {
    started_ = StartVideo(nullptr);
  } else {
    for (const std::string& driver : drivers) {
      if ((started_ = StartVideo(driver.c_str()))) break;
    }
  }
  if (!started_) {
    error_ = SDL_GetError();
    return;
  }
  if (std::getenv("SDL_VIDEODRIVER") == nullptr && ShowsNothing(SDL_GetCurrentVideoDriver())) {
    error_ = std::string("no display server, only SDL's ") + SDL_GetCurrentVideoDriver() + " driver";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    started_ = false;
  }
}

SdlVideo::~SdlVideo() {
  if (!started_) return;
  KeepDriverLibrariesLoaded();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

std::string SdlVideo::DriverName() const {
  const char* name = started_ ? SDL_GetCurrentVideoDriver() : nullptr;
  return name != nullptr ? name : "";
}

}  // namespace velmo
