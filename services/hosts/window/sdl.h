// Owning handles for the SDL objects of the window host, and SDL's video subsystem held for as
// long as a host needs it.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

namespace velmo {

struct SdlWindowDelete {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct SdlRendererDelete {
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
struct SdlTextureDelete {
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
struct SdlSurfaceDelete {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SdlWindow = std::unique_ptr<SDL_Window, SdlWindowDelete>;
using SdlRenderer = std::unique_ptr<SDL_Renderer, SdlRendererDelete>;
using SdlTexture = std::unique_ptr<SDL_Texture, SdlTextureDelete>;
using SdlSurface = std::unique_ptr<SDL_Surface, SdlSurfaceDelete>;

// SDL's video subsystem, started by the constructor and stopped by the destructor. Started() is
// false (and Error() says why) when no display could be reached.
class SdlVideo {
 public:
  // Tries the video drivers named in order ("x11", "wayland"), or SDL's own choice when none
  // are. SDL's drivers that show nobody anything (offscreen, dummy) count only when the
  // SDL_VIDEODRIVER environment variable asks for them, as the tests do.
  explicit SdlVideo(const std::vector<std::string>& drivers = {});
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  ~SdlVideo();

  [[nodiscard]] bool Started() const { return started_; }
  [[nodiscard]] const std::string& Error() const { return error_; }
  // The video driver in use ("x11", "wayland", "dummy", ...).
  [[nodiscard]] std::string DriverName() const;

 private:
  bool started_ = false;
  std::string error_;
};

}  // namespace velmo
