// Software presentation into the window surface.
#include "hosts/window/surface_presenter.h"

#include <algorithm>

namespace velmo {
namespace {

// Locks a surface for direct pixel access for as long as it lives.
class SurfaceLock {
 public:
  // Only a surface for which SDL_MUSTLOCK holds is kept here. For any other, the member stays
  // null, so the destructor unlocks exactly what was locked.
  explicit SurfaceLock(SDL_Surface* surface) : surface_(SDL_MUSTLOCK(surface) ? surface : nullptr) {
    if (surface_ != nullptr) SDL_LockSurface(surface_);
  }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;
  ~SurfaceLock() {
    if (surface_ != nullptr) SDL_UnlockSurface(surface_);
  }

 private:
  SDL_Surface* surface_;
};

// Copies the overlay's boxes over what was written; their places join the rectangles sent.
void BlitOverlay(const std::vector<OverlayBox>& boxes, SDL_Surface* target, std::vector<SDL_Rect>* rects) {
  for (const OverlayBox& box : boxes) {
    if (box.place.width <= 0 || box.place.height <= 0) continue;
    // The source surface borrows the box's pixels instead of copying them, so it must not outlive
    // this pass. The const_cast is there because SDL takes a non-const pointer; the blit only
    // reads from it. The pitch is in bytes: a box 100 pixels wide has rows of 400.
    SdlSurface source(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(box.pixels.data()), box.place.width,
                                                         box.place.height, 32, box.place.width * 4, SDL_PIXELFORMAT_XRGB8888));
    if (!source) continue;
    SDL_Rect place{box.place.x, box.place.y, box.place.width, box.place.height};
    SDL_BlitSurface(source.get(), nullptr, target, &place);
    // Built afresh from the box, because SDL_BlitSurface overwrites `place` with the clipped
    // rectangle.
    if (rects != nullptr) rects->push_back(SDL_Rect{box.place.x, box.place.y, box.place.width, box.place.height});
  }
}

std::uint32_t* Pixels(SDL_Surface* surface) { return static_cast<std::uint32_t*>(surface->pixels); }
// SDL counts the pitch in bytes, and it may exceed the width, so rows are stepped by it: 2560
// bytes are 640 pixels.
int PitchPixels(const SDL_Surface* surface) { return surface->pitch / 4; }

}  // namespace

std::unique_ptr<SurfacePresenter> SurfacePresenter::Create(SDL_Window* window) {
  if (SDL_GetWindowSurface(window) == nullptr) return nullptr;
  return std::unique_ptr<SurfacePresenter>(new SurfacePresenter(window));
}

bool SurfacePresenter::Matches(const SDL_Surface* surface, const VisiblePicture& frame) const {
  // The pointer alone is not enough, since a new surface can get the old one's address. A palette
  // change counts as a mismatch too, because it can alter pixels in rows not reported as changed.
  return surface == configuredSurface_ && surface->w == surfaceWidth_ && surface->h == surfaceHeight_ &&
         frame.Image().width == frameWidth_ && frame.Image().height == frameHeight_ && frame.Palette() == palette_;
}

void SurfacePresenter::Configure(SDL_Surface* surface, const VisiblePicture& frame) {
  configuredSurface_ = surface;
  surfaceWidth_ = surface->w;
  surfaceHeight_ = surface->h;
  frameWidth_ = frame.Image().width;
  frameHeight_ = frame.Image().height;
  palette_ = frame.Palette();
  standIn_.reset();
  SDL_PixelFormat* format = surface->format;
  if (format->BytesPerPixel != 4) {
    standIn_.reset(SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888));
    if (standIn_) format = standIn_->format;
  }
  for (std::size_t i = 0; i < colours_.size(); ++i) {
    colours_[i] = SDL_MapRGB(format, palette_[i].r, palette_[i].g, palette_[i].b);
  }
  scaler_.Configure(frameWidth_, frameHeight_, FitFourByThree(surface->w, surface->h));
}

void SurfacePresenter::Present(const VisiblePicture& frame, const std::vector<RowSpan>& changed, bool everything) {
  // Asked for at each frame, since SDL invalidates the window surface when the window is resized.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || frame.Image().width == 0) return;
  if (everything || !Matches(surface, frame)) {
    Configure(surface, frame);
    PresentEverything(surface, frame);
  } else if (!changed.empty()) {
    PresentRows(surface, frame, changed);
  }
}

void SurfacePresenter::PresentEverything(SDL_Surface* surface, const VisiblePicture& frame) {
  SDL_Surface* target = standIn_ ? standIn_.get() : surface;
  // Clears what lies outside the scaled picture as well, which the row writes don't touch.
  SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  WriteOutputRows(surface, frame, {0, scaler_.Output().height});
  // This converts to the window's depth and must come before the overlay, which it would otherwise
  // cover.
  if (standIn_) SDL_BlitSurface(standIn_.get(), nullptr, surface, nullptr);
  BlitOverlay(overlay_.Boxes(surface->w, surface->h), surface, nullptr);
  SDL_UpdateWindowSurface(window_);
}

void SurfacePresenter::PresentRows(SDL_Surface* surface, const VisiblePicture& frame, const std::vector<RowSpan>& changed) {
  const PixelRect& output = scaler_.Output();
  rects_.clear();
  for (const RowSpan& rows : changed) {
    RowSpan out = scaler_.OutputRowsFor(rows);
    if (out.first >= out.end) continue;
    // Spans that touch or overlap the last rectangle extend it, which relies on `changed` running
    // from top to bottom. With the output at y 10, a last rectangle of y 20 and height 10 ends at
    // 30; a span 18 to 25 starts at 28, so only rows 20 to 25 are still written and the height
    // becomes 15.
    if (!rects_.empty() && rects_.back().y + rects_.back().h >= output.y + out.first) {
      SDL_Rect& last = rects_.back();
      out.first = last.y + last.h - output.y;  // the rows before were written for the last span
      last.h = std::max(last.h, output.y + out.end - last.y);
    } else {
      rects_.push_back(SDL_Rect{output.x, output.y + out.first, output.width, out.end - out.first});
    }
    // Trimming can leave nothing: a span lying wholly inside the last rectangle has its rows
    // written already.
    if (out.first < out.end) WriteOutputRows(surface, frame, out);
  }
  // Nothing to send (changed rows that no output row shows): no round trip to the server.
  if (rects_.empty()) return;
  if (standIn_) {
    // `rect` is a copy because the blit writes the clipped rectangle back through its last
    // argument; `rects_` must stay intact for the update below.
    for (SDL_Rect rect : rects_) SDL_BlitSurface(standIn_.get(), &rect, surface, &rect);
  }
  if (!overlay_.Empty()) BlitOverlay(overlay_.Boxes(surface->w, surface->h), surface, &rects_);
  SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
}

void SurfacePresenter::WriteOutputRows(SDL_Surface* surface, const VisiblePicture& frame, RowSpan rows) {
  SDL_Surface* target = standIn_ ? standIn_.get() : surface;
  // The lock ends on return, before the callers blit, as SDL does not allow blitting a locked
  // surface.
  const SurfaceLock lock(target);
  // The overlay is drawn into the window's surface, never into the stand-in.
  const bool neighboursShown = standIn_ || overlay_.Empty();
  scaler_.WriteRows(frame.Image(), colours_, rows, Pixels(target), PitchPixels(target), neighboursShown);
}

}  // namespace velmo
