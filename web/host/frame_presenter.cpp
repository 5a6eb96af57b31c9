// Frame hand-over: the program copies the pixels of the picture that changed into the bridge,
// lists their rectangles, and marks the frame ready; the page paints those and marks it free
// again.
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
  if (!cadence_.Due(now)) return;
  if (bridge_.frameState.load() != static_cast<std::int32_t>(FrameState::kFree)) return;
  if (Hand(picture, false)) cadence_.Handed(now);
}

bool FramePresenter::PresentAndWait(const VisiblePicture& picture, double timeoutMs) {
  if (!WaitForState(FrameState::kFree, timeoutMs)) return false;
  Hand(picture, true);
  cadence_.Handed(Clock::now());
  return WaitForState(FrameState::kFree, timeoutMs);
}

// What changed since the last frame handed, found against the bridge's copy of that frame: rows
// the display model marked that hold what they held are left out, and a frame in which no pixel
// changed is not handed unless `evenUnchanged`. True when handed.
bool FramePresenter::Hand(const VisiblePicture& picture, bool evenUnchanged) {
  const IndexedImage& image = picture.Image();
  if (image.pixels.size() > sizeof bridge_.pixels) throw std::length_error("picture larger than the page's frame");
  const PictureChanges changes = viewer_.Look(picture);
  std::vector<ChangedArea> areas;
  if (changes.everything) {
    std::memcpy(bridge_.pixels, image.pixels.data(), image.pixels.size());
  } else {
    areas = FitChangedAreas(FindChangedAreas(bridge_.pixels, image.pixels.data(), image.width, changes.pixelRows),
                            BrowserBridge::kMaxAreas);
    if (areas.empty() && !evenUnchanged) return false;
    CopyAreas(image, areas);
  }
  for (std::size_t i = 0; i < areas.size(); ++i) {
    bridge_.areas[i * 4] = areas[i].first;
    bridge_.areas[i * 4 + 1] = areas[i].end;
    bridge_.areas[i * 4 + 2] = areas[i].left;
    bridge_.areas[i * 4 + 3] = areas[i].right;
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
  bridge_.areaCount.store(static_cast<std::int32_t>(areas.size()));
  bridge_.framesPresented.fetch_add(1);
  bridge_.frameState.store(static_cast<std::int32_t>(FrameState::kReady));
  WakeWaiters(bridge_.frameState);
  return true;
}

void FramePresenter::CopyAreas(const IndexedImage& image, const std::vector<ChangedArea>& areas) {
  const auto rowBytes = static_cast<std::size_t>(image.width);
  for (const ChangedArea& area : areas) {
    const auto columns = static_cast<std::size_t>(area.right - area.left);
    for (int row = area.first; row < area.end; ++row) {
      const std::size_t at = static_cast<std::size_t>(row) * rowBytes + static_cast<std::size_t>(area.left);
      std::memcpy(bridge_.pixels + at, image.pixels.data() + at, columns);
    }
  }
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
