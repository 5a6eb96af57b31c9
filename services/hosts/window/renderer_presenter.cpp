// Presentation through an SDL renderer.
#include "hosts/window/renderer_presenter.h"

#include <algorithm>

namespace velmo {
namespace {

// What every renderer manages when it does not say.
constexpr int kAssumedMaxTextureSize = 4096;

}  // namespace

std::unique_ptr<RendererPresenter> RendererPresenter::Create(SDL_Window* window) {
  SdlRenderer renderer(SDL_CreateRenderer(window, -1, 0));
  if (!renderer) return nullptr;
  SDL_RendererInfo info{};
  const int maxTextureSize =
      SDL_GetRendererInfo(renderer.get(), &info) == 0 && info.max_texture_width > 0
          ? std::min(info.max_texture_width, info.max_texture_height > 0 ? info.max_texture_height : info.max_texture_width)
          : kAssumedMaxTextureSize;
  return std::unique_ptr<RendererPresenter>(new RendererPresenter(std::move(renderer), maxTextureSize));
}

// The whole factor the picture is magnified by, nearest neighbour, before it is drawn smoothly
// onto `output` pixels: the smallest that reaches the output, so the smooth step only shrinks (by
// less than half) and blends just the output pixels on the edges between source pixels, as the
// surface path does; never past the largest texture.
int RendererPresenter::MagnificationFor(int source, int output) const {
  const int reaching = std::max(1, (output + source - 1) / source);
  return std::max(1, std::min(reaching, maxTextureSize_ / source));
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
  const int magnifiedWidth = width * MagnificationFor(width, output.width);
  const int magnifiedHeight = height * MagnificationFor(height, output.height);
  const bool exact = magnifiedWidth == output.width && magnifiedHeight == output.height;
  if (exact || SDL_RenderTargetSupported(renderer_.get()) == SDL_FALSE) {
    magnified_.reset();
  } else if (!magnified_ || magnifiedWidth != magnifiedWidth_ || magnifiedHeight != magnifiedHeight_) {
    magnified_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                       magnifiedWidth, magnifiedHeight));
    if (magnified_) SDL_SetTextureScaleMode(magnified_.get(), SDL_ScaleModeLinear);
  }
  magnifiedWidth_ = magnifiedWidth;
  magnifiedHeight_ = magnifiedHeight;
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
  SDL_RenderPresent(renderer);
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
