// Starting and stopping SDL's video subsystem with the hints the window host relies on.
#include "hosts/window_sdl.h"

namespace velmo {

SdlVideo::SdlVideo() {
  // Signals keep their usual meaning (the terminal host does the same); SDL would turn them into
  // a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window surface is the X server's shared memory image, not a texture drawn by OpenGL,
  // which on a machine without a GPU costs several times more CPU. The render path is chosen by
  // measurement (window_render_choice.h).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!started_) error_ = SDL_GetError();
}

SdlVideo::~SdlVideo() {
  if (!started_) return;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

std::string SdlVideo::DriverName() const {
  const char* name = started_ ? SDL_GetCurrentVideoDriver() : nullptr;
  return name != nullptr ? name : "";
}

}  // namespace velmo
