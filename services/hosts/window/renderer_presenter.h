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

// The size the picture is magnified to by whole factors, nearest neighbour, before it is drawn
// onto the output: smoothly, or by nearest neighbour when the texture limit (0: none) kept the
// magnification from reaching the output.
struct Magnification {
  int width = 0;
  int height = 0;
  bool smooth = true;
};
Magnification MagnificationFor(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight,
                               int textureLimit);
// The largest texture side a renderer takes, 0 when it has no limit.
int TextureLimitOf(const SDL_RendererInfo& info);

class RendererPresenter : public WindowPresenter {
 public:
  // Nullptr when SDL offers no renderer for the window.
  static std::unique_ptr<RendererPresenter> Create(SDL_Window* window);

  void Present(const VisiblePicture& frame, const std::vector<RowSpan>& changed, bool everything) override;
  [[nodiscard]] const char* Name() const override { return "renderer"; }
  // SDL's software renderer, or OpenGL rasterised on the CPU.
  [[nodiscard]] bool Software() const { return software_; }

 private:
  RendererPresenter(SdlRenderer renderer, int textureLimit)
      : renderer_(std::move(renderer)), textureLimit_(textureLimit) {}
  bool PrepareTextures(const VisiblePicture& frame, const PixelRect& output);
  void Upload(const VisiblePicture& frame, RowSpan rows);
  void Draw(const PixelRect& output);
  void DrawOverlay();

  SdlRenderer renderer_;
  int textureLimit_;  // 0: none
  bool software_ = false;
  SdlTexture picture_;    // the frame at its own size
  SdlTexture magnified_;  // the frame magnified by the whole factors; null when they fit exactly
  std::vector<SdlTexture> overlayTextures_;
  std::uint64_t overlayGeneration_ = 0;
  int frameWidth_ = 0;
  int frameHeight_ = 0;
  int magnifiedWidth_ = 0;
  int magnifiedHeight_ = 0;
  std::array<Rgb, 16> palette_{};
  std::array<std::uint32_t, 16> colours_{};
  std::vector<std::uint32_t> staging_;
};

}  // namespace velmo
