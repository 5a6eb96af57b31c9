// The GPU path: the frame uploaded to a texture (changed rows only), magnified by a whole factor
// with nearest-neighbour into a second texture, and that drawn smoothly (shrunk a little) to the
// window.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "hosts/window/presenter.h"
#include "hosts/window/scaling.h"
#include "hosts/window/sdl.h"

namespace velmo {

class RendererPresenter : public WindowPresenter {
 public:
  // Nullptr when SDL offers no renderer for the window.
  static std::unique_ptr<RendererPresenter> Create(SDL_Window* window);

  void Present(const VisiblePicture& frame, const std::vector<RowSpan>& changed, bool everything) override;
  [[nodiscard]] const char* Name() const override { return "renderer"; }

 private:
  RendererPresenter(SdlRenderer renderer, int maxTextureSize)
      : renderer_(std::move(renderer)), maxTextureSize_(maxTextureSize) {}
  [[nodiscard]] int MagnificationFor(int source, int output) const;
  bool PrepareTextures(const VisiblePicture& frame, const PixelRect& output);
  void Upload(const VisiblePicture& frame, RowSpan rows);
  void Draw(const PixelRect& output);

  SdlRenderer renderer_;
  int maxTextureSize_;
  SdlTexture picture_;    // the frame at its own size
  SdlTexture magnified_;  // the frame magnified by the whole factors; null when they fit exactly
  int frameWidth_ = 0;
  int frameHeight_ = 0;
  int magnifiedWidth_ = 0;
  int magnifiedHeight_ = 0;
  std::array<Rgb, 16> palette_{};
  std::array<std::uint32_t, 16> colours_{};
  std::vector<std::uint32_t> staging_;
};

}  // namespace velmo
