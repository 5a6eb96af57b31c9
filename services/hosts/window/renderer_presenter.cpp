// Presentation through an SDL renderer.
#include "hosts/window/renderer_presenter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "hosts/window/graphics_device.h"

namespace velmo {
namespace {

// A renderer that cannot say how large its textures may be is taken to manage this.
constexpr int kAssumedMaxTextureSize = 4096;

int FactorFor(int source, int output, int textureLimit) {
  const int reaching = std::max(1, (output + source - 1) / source);
  return textureLimit > 0 ? std::max(1, std::min(reaching, textureLimit / source)) : reaching;
}

// SDL's own software renderer, or OpenGL rasterised on the CPU (Mesa's llvmpipe without a GPU).
bool RendersInSoftware(const SDL_RendererInfo& info) {
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
  if (info.name == nullptr || std::strncmp(info.name, "opengl", 6) != 0) return false;
  // The renderer's context is current once it is made.
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
  return name != nullptr && NamesSoftwareRasteriser(reinterpret_cast<const char*>(name));
}

}  // namespace

// The smallest whole factors that reach the output, so the smooth step only shrinks (by less
// than half) and blends just the output pixels on the edges between source pixels, as the
// surface path does; never past the largest texture. A texture held back from reaching the
// output is enlarged by nearest neighbour instead: a smooth enlargement would blur every edge
// over several pixels, while nearest neighbour leaves blocks that differ by a pixel at most.
Magnification MagnificationFor(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight,
                               int textureLimit) {
  Magnification magnification;
  magnification.width = sourceWidth * FactorFor(sourceWidth, outputWidth, textureLimit);
  magnification.height = sourceHeight * FactorFor(sourceHeight, outputHeight, textureLimit);
  magnification.smooth = magnification.width >= outputWidth && magnification.height >= outputHeight;
  return magnification;
}

// SDL's software renderer says 0: its textures are only as large as memory allows.
int TextureLimitOf(const SDL_RendererInfo& info) {
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return 0;
  if (info.max_texture_width <= 0) return kAssumedMaxTextureSize;
  return info.max_texture_height > 0 ? std::min(info.max_texture_width, info.max_texture_height) : info.max_texture_width;
}

std::unique_ptr<RendererPresenter> RendererPresenter::Create(SDL_Window* window) {
  SdlRenderer renderer(SDL_CreateRenderer(window, -1, 0));
  if (!renderer) return nullptr;
  SDL_RendererInfo info{};
  const bool known = SDL_GetRendererInfo(renderer.get(), &info) == 0;
  const int textureLimit = known ? TextureLimitOf(info) : kAssumedMaxTextureSize;
  auto presenter = std::unique_ptr<RendererPresenter>(new RendererPresenter(std::move(renderer), textureLimit));
  presenter->software_ = known && RendersInSoftware(info);
  return presenter;
}

// (Re)creates the textures when the frame's size or the magnification changed; true when the
// picture must be uploaded whole.
bool RendererPresenter::PrepareTextures(const VisiblePicture& frame, const PixelRect& output) {
  const int width = frame.Image().width;
  const int height = frame.Image().height;
  bool fresh = false;
  if (!picture_ || width != frameWidth_ || height != frameHeight_) {
    picture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     width, height));
    if (picture_) SDL_SetTextureScaleMode(picture_.get(), SDL_ScaleModeNearest);
    frameWidth_ = width;
    frameHeight_ = height;
    staging_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    fresh = true;
  }
  if (frame.Palette() != palette_ || fresh) {
    palette_ = frame.Palette();
    for (std::size_t i = 0; i < colours_.size(); ++i) {
      colours_[i] = 0xFF000000U | static_cast<std::uint32_t>(palette_[i].r) << 16 |
                    static_cast<std::uint32_t>(palette_[i].g) << 8 | palette_[i].b;
    }
    fresh = true;
  }
  const Magnification magnification = MagnificationFor(width, height, output.width, output.height, textureLimit_);
  const bool exact = magnification.width == output.width && magnification.height == output.height;
  if (exact || SDL_RenderTargetSupported(renderer_.get()) == SDL_FALSE) {
    magnified_.reset();
  } else if (!magnified_ || magnification.width != magnifiedWidth_ || magnification.height != magnifiedHeight_) {
    magnified_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                       magnification.width, magnification.height));
  }
  if (magnified_) {
    SDL_SetTextureScaleMode(magnified_.get(), magnification.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }
  magnifiedWidth_ = magnification.width;
  magnifiedHeight_ = magnification.height;
  return fresh;
}

void RendererPresenter::Upload(const VisiblePicture& frame, RowSpan rows) {
  const IndexedImage& image = frame.Image();
  const auto begin = static_cast<std::size_t>(rows.first) * static_cast<std::size_t>(image.width);
  const auto end = static_cast<std::size_t>(rows.end) * static_cast<std::size_t>(image.width);
  for (std::size_t i = begin; i < end; ++i) staging_[i] = colours_[image.pixels[i] & 0x0F];
  const SDL_Rect rect{0, rows.first, image.width, rows.end - rows.first};
  SDL_UpdateTexture(picture_.get(), &rect, staging_.data() + begin, image.width * 4);
}

void RendererPresenter::Draw(const PixelRect& output) {
  SDL_Renderer* renderer = renderer_.get();
  const SDL_Rect destination{output.x, output.y, output.width, output.height};
  SDL_Texture* shown = picture_.get();
  if (magnified_ && SDL_SetRenderTarget(renderer, magnified_.get()) == 0) {
    SDL_RenderCopy(renderer, picture_.get(), nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    shown = magnified_.get();
  }
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, shown, nullptr, &destination);
  DrawOverlay();
  SDL_RenderPresent(renderer);
}

// The overlay's boxes as textures of their own, made again only when the overlay changed.
void RendererPresenter::DrawOverlay() {
  int width = 0;
  int height = 0;
  if (SDL_GetRendererOutputSize(renderer_.get(), &width, &height) != 0) return;
  const std::vector<OverlayBox>& boxes = overlay_.Boxes(width, height);
  if (overlay_.Generation() != overlayGeneration_) {
    overlayGeneration_ = overlay_.Generation();
    overlayTextures_.clear();
    for (const OverlayBox& box : boxes) {
      SdlTexture texture(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC,
                                           std::max(box.place.width, 1), std::max(box.place.height, 1)));
      if (texture && box.place.width > 0) SDL_UpdateTexture(texture.get(), nullptr, box.pixels.data(), box.place.width * 4);
      overlayTextures_.push_back(std::move(texture));
    }
  }
  for (std::size_t i = 0; i < boxes.size() && i < overlayTextures_.size(); ++i) {
    if (!overlayTextures_[i] || boxes[i].place.width <= 0 || boxes[i].place.height <= 0) continue;
    const SDL_Rect place{boxes[i].place.x, boxes[i].place.y, boxes[i].place.width, boxes[i].place.height};
    SDL_RenderCopy(renderer_.get(), overlayTextures_[i].get(), nullptr, &place);
  }
}

void RendererPresenter::Present(const VisiblePicture& frame, const std::vector<RowSpan>& changed, bool everything) {
  if (frame.Image().width == 0) return;
  int width = 0;
  int height = 0;
  if (SDL_GetRendererOutputSize(renderer_.get(), &width, &height) != 0) return;
  const PixelRect output = FitFourByThree(width, height);
  const bool whole = PrepareTextures(frame, output) || everything;
  if (!picture_) return;
  if (whole) {
    Upload(frame, {0, frameHeight_});
  } else {
    for (const RowSpan& rows : changed) Upload(frame, rows);
  }
  Draw(output);
}

}  // namespace velmo
