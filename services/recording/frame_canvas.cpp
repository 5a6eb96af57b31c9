// Stretching pages to the recording's frame and finding what changed between frames.
#include "recording/frame_canvas.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace velmo {
namespace {

constexpr int kSmallestCodeSize = 2;  // GIF's least: the clear and end codes need the room
constexpr int kLargestCodeSize = 4;   // the 16 colours

// Nearest neighbour from the centre of each output pixel.
int SourceIndex(int output, int outputSize, int sourceSize) {
  return static_cast<int>((2LL * output + 1) * sourceSize / (2LL * outputSize));
}

const std::uint8_t* Row(const IndexedImage& image, int y) {
  return image.pixels.data() + static_cast<std::ptrdiff_t>(y) * image.width;
}

int CodeSizeFor(unsigned colours) {
  int codeSize = kSmallestCodeSize;
  while (codeSize < kLargestCodeSize && (colours >> (1U << codeSize)) != 0) ++codeSize;
  return codeSize;
}

// The lowest index below 1 << codeSize that no pixel in `colours` takes.
std::optional<std::uint8_t> UnusedIndex(unsigned colours, int codeSize) {
  for (int c = 0; c < (1 << codeSize); ++c) {
    if ((colours >> c & 1U) == 0) return static_cast<std::uint8_t>(c);
  }
  return std::nullopt;
}

}  // namespace

IndexedImage StretchToFrame(const IndexedImage& page) {
  IndexedImage frame;
  frame.width = kFrameWidth;
  frame.height = kFrameHeight;
  frame.pixels.resize(static_cast<std::size_t>(kFrameWidth * kFrameHeight));
  StretchRows(page, FrameRows{0, kFrameHeight}, frame);
  return frame;
}

FrameRows FrameRowsOf(int pageHeight, int first, int end) {
  FrameRows rows{kFrameHeight, kFrameHeight};
  for (int y = kFrameHeight - 1; y >= 0; --y) {
    const int source = SourceIndex(y, kFrameHeight, pageHeight);
    if (source >= end) rows.end = y;
    if (source >= first) rows.first = y;
  }
  return rows;
}

void StretchRows(const IndexedImage& page, FrameRows rows, IndexedImage& frame) {
  std::array<int, kFrameWidth> sourceColumn{};
  for (int x = 0; x < kFrameWidth; ++x) sourceColumn[static_cast<std::size_t>(x)] = SourceIndex(x, kFrameWidth, page.width);
  for (int y = rows.first; y < rows.end; ++y) {
    const std::uint8_t* source = Row(page, SourceIndex(y, kFrameHeight, page.height));
    std::uint8_t* out = frame.pixels.data() + static_cast<std::ptrdiff_t>(y) * kFrameWidth;
    if (page.width == kFrameWidth) {
      std::memcpy(out, source, kFrameWidth);
      continue;
    }
    for (int x = 0; x < kFrameWidth; ++x) out[x] = source[sourceColumn[static_cast<std::size_t>(x)]];
  }
}

const std::uint8_t* FrameView::Row(int y) const {
  const bool fromOver = over != nullptr && y >= overRows.first && y < overRows.end;
  return velmo::Row(fromOver ? *over : *base, y);
}

FramePatch WholeFrame(const IndexedImage& frame) {
  unsigned colours = 0;
  for (const std::uint8_t pixel : frame.pixels) colours |= 1U << (pixel & 31U);
  return FramePatch{FrameRect{0, 0, frame.width, frame.height}, frame.pixels, std::nullopt, CodeSizeFor(colours)};
}

std::optional<FrameRect> ChangedRect(const FrameView& beneath, const FrameView& next, FrameRows rows) {
  const int width = next.Width();
  int top = -1;
  int bottom = -1;
  int left = width;
  int right = -1;
  for (int y = rows.first; y < rows.end; ++y) {
    const std::uint8_t* before = beneath.Row(y);
    const std::uint8_t* after = next.Row(y);
    if (std::memcmp(before, after, static_cast<std::size_t>(width)) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    int first = 0;
    while (before[first] == after[first]) ++first;
    int last = width - 1;
    while (before[last] == after[last]) --last;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (top < 0) return std::nullopt;
  return FrameRect{left, top, right - left + 1, bottom - top + 1};
}

void MakePatch(const FrameView& beneath, const FrameView& next, const FrameRect& rect, FramePatch& patch) {
  patch.rect = rect;
  patch.pixels.resize(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height));
  // The runs of equal pixels either way, an unchanged pixel written transparent counted as one
  // more value (no changed pixel takes the transparent index).
  constexpr int kSeeThrough = 256;
  long opaqueRuns = 0;
  long seeThroughRuns = 0;
  int lastOpaque = -1;
  int lastSeeThrough = -1;
  unsigned changedColours = 0;
  unsigned allColours = 0;
  std::uint8_t* out = patch.pixels.data();
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const std::uint8_t* before = beneath.Row(y) + rect.left;
    const std::uint8_t* after = next.Row(y) + rect.left;
    for (int x = 0; x < rect.width; ++x) {
      const int colour = after[x];
      const bool same = before[x] == colour;
      const int seeThrough = same ? kSeeThrough : colour;
      opaqueRuns += colour != lastOpaque ? 1 : 0;
      seeThroughRuns += seeThrough != lastSeeThrough ? 1 : 0;
      lastOpaque = colour;
      lastSeeThrough = seeThrough;
      allColours |= 1U << (colour & 31);
      if (!same) changedColours |= 1U << (colour & 31);
      out[x] = after[x];
    }
    out += rect.width;
  }
  patch.transparent = std::nullopt;
  patch.codeSize = CodeSizeFor(allColours);
  if (seeThroughRuns >= opaqueRuns) return;
  int codeSize = CodeSizeFor(changedColours);
  std::optional<std::uint8_t> transparent = UnusedIndex(changedColours, codeSize);
  if (!transparent && codeSize < kLargestCodeSize) transparent = UnusedIndex(changedColours, ++codeSize);
  if (!transparent) return;
  patch.transparent = transparent;
  patch.codeSize = codeSize;
  out = patch.pixels.data();
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const std::uint8_t* before = beneath.Row(y) + rect.left;
    for (int x = 0; x < rect.width; ++x) {
      if (before[x] == out[x]) out[x] = *transparent;
    }
    out += rect.width;
  }
}

std::optional<FramePatch> DiffFrames(const IndexedImage& previous, const IndexedImage& next) {
  const FrameView before(previous);
  const FrameView after(next);
  const std::optional<FrameRect> rect = ChangedRect(before, after, FrameRows{0, next.height});
  if (!rect) return std::nullopt;
  FramePatch patch;
  MakePatch(before, after, *rect, patch);
  return patch;
}

}  // namespace velmo
