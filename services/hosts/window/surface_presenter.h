// The software path: the frame scaled into the window's own surface (on X11 a shared-memory
// image), only the changed rectangles sent to the display server.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "hosts/window/presenter.h"
#include "hosts/window/scaling.h"
#include "hosts/window/sdl.h"

namespace velmo {

class SurfacePresenter : public WindowPresenter {
 public:
  // Nullptr when the window has no surface to draw into.
  static std::unique_ptr<SurfacePresenter> Create(SDL_Window* window);

  void Present(const VisiblePicture& frame, const std::vector<RowSpan>& changed, bool everything) override;
  [[nodiscard]] const char* Name() const override { return "surface"; }

 private:
  explicit SurfacePresenter(SDL_Window* window) : window_(window) {}
  [[nodiscard]] bool Matches(const SDL_Surface* surface, const VisiblePicture& frame) const;
  void Configure(SDL_Surface* surface, const VisiblePicture& frame);
  void PresentEverything(SDL_Surface* surface, const VisiblePicture& frame);
  void PresentRows(SDL_Surface* surface, const VisiblePicture& frame, const std::vector<RowSpan>& changed);
  // Scales output rows of `frame` straight into the drawing target: the window's surface, or
  // the stand-in that is then copied into it.
  void WriteOutputRows(SDL_Surface* surface, const VisiblePicture& frame, RowSpan rows);

  SDL_Window* window_;
  const SDL_Surface* configuredSurface_ = nullptr;
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;
  int frameWidth_ = 0;
  int frameHeight_ = 0;
  std::array<Rgb, 16> palette_{};
  std::array<std::uint32_t, 16> colours_{};
  SharpScaler scaler_;
  SdlSurface standIn_;  // 32-bit drawing target when the window's surface has another depth
  std::vector<SDL_Rect> rects_;
};

}  // namespace velmo
