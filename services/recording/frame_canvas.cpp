// Stretching pages to the recording's frame and finding what changed between frames.
#include "recording/frame_canvas.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace velmo {
namespace {

// Scales page images to the recording's fixed size and works out what has to be painted to turn
// one frame into the next. StretchToFrame gives its frames one common size, which DiffFrames
// relies on when it compares them index by index. DiffFrames narrows the work to the changed
// rectangle, looks for a colour index that can mean "unchanged", and uses it only if that shortens
// the run count. Nothing is kept between calls, so the caller must hold on to the previous frame.
constexpr int kColourCount = 16;

// Nearest neighbour from the centre of each output pixel.
int SourceIndex(int output, int outputSize, int sourceSize) {
  // Doubling both sides puts the half-pixel centre into whole numbers. From 640 to 720, outputs 4
  // and 5 give 9*640/1440 = 4 and 11*640/1440 = 4, so column 4 is shown twice; output 719 gives
  // 639, still inside the source.
  return static_cast<int>((2LL * output + 1) * sourceSize / (2LL * outputSize));
}

const std::uint8_t* Row(const IndexedImage& image, int y) {
  return image.pixels.data() + static_cast<std::ptrdiff_t>(y) * image.width;
}

// Rows are compared whole first, and only differing ones are scanned from both ends to widen the
// left and right bounds. Both images must have the same size, since `next` sets the limits for
// both.
std::optional<FrameRect> ChangedRect(const IndexedImage& previous, const IndexedImage& next) {
  int top = -1;
  int bottom = -1;
  int left = next.width;
  int right = -1;
  const auto rowBytes = static_cast<std::size_t>(next.width);
  for (int y = 0; y < next.height; ++y) {
    const std::uint8_t* before = Row(previous, y);
    const std::uint8_t* after = Row(next, y);
    if (std::memcmp(before, after, rowBytes) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    // The row is known to differ here, so both scans stop at a differing pixel and need no bounds
    // check.
    int first = 0;
    while (before[first] == after[first]) ++first;
    int last = next.width - 1;
    while (before[last] == after[last]) --last;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (top < 0) return std::nullopt;
  return FrameRect{left, top, right - left + 1, bottom - top + 1};
}

// Counts the places where the pixel differs from the one before it, in the order the encoder
// reads them.
template <typename PixelAt>
long CountRuns(const FrameRect& rect, PixelAt pixelAt) {
  long runs = 0;
  // No colour index is -1, so the first pixel opens a run; `last` carries over row ends, as a run
  // may too.
  int last = -1;
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    for (int x = rect.left; x < rect.left + rect.width; ++x) {
      const int pixel = pixelAt(x, y);
      if (pixel != last) ++runs;
      last = pixel;
    }
  }
  return runs;
}

std::optional<std::uint8_t> UnusedIndex(const FrameRect& rect, const IndexedImage& previous,
                                        const IndexedImage& next) {
  std::array<bool, 256> used{};
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const std::uint8_t* before = Row(previous, y);
    const std::uint8_t* after = Row(next, y);
    for (int x = rect.left; x < rect.left + rect.width; ++x) {
      // Only the new colours of changed pixels are taken. A colour found just in unchanged pixels
      // stays free, because those pixels will all be written as the transparent index.
      if (before[x] != after[x]) used[after[x]] = true;
    }
  }
  for (int index = 0; index < kColourCount; ++index) {
    if (!used[static_cast<std::size_t>(index)]) return static_cast<std::uint8_t>(index);
  }
  return std::nullopt;
}

}  // namespace

IndexedImage StretchToFrame(const IndexedImage& page) {
  IndexedImage frame;
  frame.width = kFrameWidth;
  frame.height = kFrameHeight;
  frame.pixels.resize(static_cast<std::size_t>(kFrameWidth * kFrameHeight));
  std::array<int, kFrameWidth> sourceColumn{};
  for (int x = 0; x < kFrameWidth; ++x) sourceColumn[static_cast<std::size_t>(x)] = SourceIndex(x, kFrameWidth, page.width);
  for (int y = 0; y < kFrameHeight; ++y) {
    const std::uint8_t* source = Row(page, SourceIndex(y, kFrameHeight, page.height));
    std::uint8_t* out = frame.pixels.data() + static_cast<std::ptrdiff_t>(y) * kFrameWidth;
    if (page.width == kFrameWidth) {
      std::memcpy(out, source, kFrameWidth);
      continue;
    }
    for (int x = 0; x < kFrameWidth; ++x) out[x] = source[sourceColumn[static_cast<std::size_t>(x)]];
  }
  return frame;
}

FramePatch WholeFrame(const IndexedImage& frame) {
  return FramePatch{FrameRect{0, 0, frame.width, frame.height}, frame.pixels, std::nullopt};
}

std::optional<FramePatch> DiffFrames(const IndexedImage& previous, const IndexedImage& next) {
  const std::optional<FrameRect> rect = ChangedRect(previous, next);
  if (!rect) return std::nullopt;
  FramePatch patch{*rect, {}, std::nullopt};
  const std::optional<std::uint8_t> free = UnusedIndex(*rect, previous, next);
  if (free) {
    const auto opaque = [&](int x, int y) { return static_cast<int>(Row(next, y)[x]); };
    const auto seeThrough = [&](int x, int y) {
      return Row(previous, y)[x] == Row(next, y)[x] ? static_cast<int>(*free) : opaque(x, y);
    };
    // With 1 2 3 4 before and 7 2 3 7 after, index 0 is free: opaque gives 4 runs, see-through 7 0
    // 0 7 gives 3, so 0 becomes transparent. A tie stays opaque.
    if (CountRuns(*rect, seeThrough) < CountRuns(*rect, opaque)) patch.transparent = free;
  }
  patch.pixels.reserve(static_cast<std::size_t>(rect->width * rect->height));
  for (int y = rect->top; y < rect->top + rect->height; ++y) {
    const std::uint8_t* before = Row(previous, y);
    const std::uint8_t* after = Row(next, y);
    for (int x = rect->left; x < rect->left + rect->width; ++x) {
      const bool keep = patch.transparent && before[x] == after[x];
      patch.pixels.push_back(keep ? *patch.transparent : after[x]);
    }
  }
  return patch;
}

}  // namespace velmo
