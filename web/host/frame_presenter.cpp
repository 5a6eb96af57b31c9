// Frame hand-over: the program copies the rendered page into the bridge and marks it ready; the
// page paints it and marks it free again.
#include "frame_presenter.h"

#include <cstring>

#include "browser_waits.h"

namespace velmo {
namespace {

constexpr double kWaitSliceMs = 20;

}  // namespace

void FramePresenter::Offer(const VisiblePicture& picture, Clock::time_point now) {
  if (!viewer_.Changed(picture)) return;
  if (now - lastFrame_ < kFrameInterval) return;
  if (bridge_.frameState.load() != static_cast<std::int32_t>(FrameState::kFree)) return;
  Hand(picture);
  lastFrame_ = now;
}

bool FramePresenter::PresentAndWait(const VisiblePicture& picture, double timeoutMs) {
  if (!WaitForState(FrameState::kFree, timeoutMs)) return false;
  Hand(picture);
  lastFrame_ = Clock::now();
  return WaitForState(FrameState::kFree, timeoutMs);
}

// The page gets the whole picture each time: the copy is small beside the page's own painting.
void FramePresenter::Hand(const VisiblePicture& picture) {
  const IndexedImage& image = picture.Image();
  std::memcpy(bridge_.pixels, image.pixels.data(), image.pixels.size());
  for (std::size_t i = 0; i < picture.Palette().size(); ++i) {
    const Rgb colour = picture.Palette()[i];
    bridge_.palette[i * 3] = colour.r;
    bridge_.palette[i * 3 + 1] = colour.g;
    bridge_.palette[i * 3 + 2] = colour.b;
  }
  bridge_.frameWidth.store(image.width);
  bridge_.frameHeight.store(image.height);
  bridge_.framesPresented.fetch_add(1);
  bridge_.frameState.store(static_cast<std::int32_t>(FrameState::kReady));
  WakeWaiters(bridge_.frameState);
  viewer_.Look(picture);
}

bool FramePresenter::WaitForState(FrameState wanted, double timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::duration<double, std::milli>(timeoutMs);
  for (;;) {
    const std::int32_t state = bridge_.frameState.load();
    if (state == static_cast<std::int32_t>(wanted)) return true;
    if (Clock::now() >= deadline) return false;
    WaitWhileEqual(bridge_.frameState, state, kWaitSliceMs);
  }
}

}  // namespace velmo
