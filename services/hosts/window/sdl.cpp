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

// SDL's own log lines stay off standard error: a failure is reported once, in our words, with
// SDL_GetError's reason.
void DropLogLine(void*, int, SDL_LogPriority, const char*) {}

// The drivers SDL would try by itself, in its order, less the Wayland one when it cannot
// connect: without XDG_RUNTIME_DIR its library only prints that on standard error.
std::vector<std::string> DriversToTry() {
  const char* runtimeDirectory = std::getenv("XDG_RUNTIME_DIR");
  const bool waylandCanConnect = runtimeDirectory != nullptr && runtimeDirectory[0] == '/';
  std::vector<std::string> drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* driver = SDL_GetVideoDriver(i);
    if (driver != nullptr && (waylandCanConnect || std::strcmp(driver, "wayland") != 0)) drivers.emplace_back(driver);
  }
  return drivers;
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
  SDL_LogSetOutputFunction(DropLogLine, nullptr);
  if (drivers.empty() && std::getenv("SDL_VIDEODRIVER") != nullptr) {
    started_ = StartVideo(nullptr);
  } else {
    for (const std::string& driver : drivers.empty() ? DriversToTry() : drivers) {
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
