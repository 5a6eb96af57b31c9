// Frame hand-over: the program copies the rows of the picture that changed into the bridge,
// lists them, and marks the frame ready; the page paints those rows and marks it free again.
#include "frame_presenter.h"

#include <cstring>
#include <stdexcept>

#include "browser_waits.h"
#include "row_spans.h"

namespace velmo {
namespace {

// A wait for the page is cut into slices this long, so the deadline is looked at again between
// them and can be overrun by about one slice.
constexpr double kWaitSliceMs = 20;

}  // namespace

void FramePresenter::Offer(const VisiblePicture& picture, Clock::time_point now) {
  if (!viewer_.Changed(picture)) return;
  if (now - lastFrame_ < kFrameInterval) return;
  // A busy page makes this call give up without blocking. Hand has not run, so the change is still
  // pending for a later Offer.
  if (bridge_.frameState.load() != static_cast<std::int32_t>(FrameState::kFree)) return;
  Hand(picture);
  lastFrame_ = now;
}

bool FramePresenter::PresentAndWait(const VisiblePicture& picture, double timeoutMs) {
  // The first wait keeps Hand from overwriting pixels the page may still be reading. The second
  // ends once the page has freed the buffer again, which means this frame is painted.
  if (!WaitForState(FrameState::kFree, timeoutMs)) return false;
  Hand(picture);
  lastFrame_ = Clock::now();
  return WaitForState(FrameState::kFree, timeoutMs);
}

// What changed since the last frame handed: a frame with nothing new lists no rows.
void FramePresenter::Hand(const VisiblePicture& picture) {
  const IndexedImage& image = picture.Image();
  // Checked before Look, so a throw leaves both the viewer's record of the last frame and the
  // bridge as they were.
  if (image.pixels.size() > sizeof bridge_.pixels) throw std::length_error("picture larger than the page's frame");
  const PictureChanges changes = viewer_.Look(picture);
  const std::vector<RowSpan> spans = FitRowSpans(changes.pixelRows, BrowserBridge::kMaxRowSpans);
  const auto rowBytes = static_cast<std::size_t>(image.width);
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const auto first = static_cast<std::size_t>(spans[i].first);
    const auto end = static_cast<std::size_t>(spans[i].end);
    // Rows keep their place in both buffers: at width 720, the span 10 to 12 copies 1440 bytes at
    // offset 7200.
    std::memcpy(bridge_.pixels + first * rowBytes, image.pixels.data() + first * rowBytes, (end - first) * rowBytes);
    bridge_.rowSpans[i * 2] = spans[i].first;
    bridge_.rowSpans[i * 2 + 1] = spans[i].end;
  }
  for (std::size_t i = 0; i < picture.Palette().size(); ++i) {
    const Rgb colour = picture.Palette()[i];
    bridge_.palette[i * 3] = colour.r;
    bridge_.palette[i * 3 + 1] = colour.g;
    bridge_.palette[i * 3 + 2] = colour.b;
  }
  bridge_.frameWidth.store(image.width);
  bridge_.frameHeight.store(image.height);
  bridge_.frameWhole.store(changes.everything ? 1 : 0);
  bridge_.rowSpanCount.store(static_cast<std::int32_t>(spans.size()));
  bridge_.framesPresented.fetch_add(1);
  // Stored after all else, because this publishes the plain writes to pixels, spans and palette.
  // Set earlier, the page could paint half a frame.
  bridge_.frameState.store(static_cast<std::int32_t>(FrameState::kReady));
  WakeWaiters(bridge_.frameState);
}

bool FramePresenter::WaitForState(FrameState wanted, double timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::duration<double, std::milli>(timeoutMs);
  for (;;) {
    const std::int32_t state = bridge_.frameState.load();
    // Tested before the deadline, so a state already reached succeeds even with a timeout of 0.
    if (state == static_cast<std::int32_t>(wanted)) return true;
    if (Clock::now() >= deadline) return false;
    WaitWhileEqual(bridge_.frameState, state, kWaitSliceMs);
  }
}

}  // namespace velmo
