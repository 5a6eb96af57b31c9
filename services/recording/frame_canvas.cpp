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
  // Doubling both sides puts the half-pixel centre into whole numbers. From 640 to 720, outputs 4
  // and 5 give 9*640/1440 = 4 and 11*640/1440 = 4, so column 4 is shown twice; output 719 gives
  // 639, still inside the source.
  return static_cast<int>((2LL * output + 1) * sourceSize / (2LL * outputSize));
}

const std::uint8_t* Row(const IndexedImage& image, int y) {
  return image.pixels.data() + static_cast<std::ptrdiff_t>(y) * image.width;
}

// The first and the last place where two rows that differ somewhere differ, eight bytes at a time.
int FirstDifference(const std::uint8_t* a, const std::uint8_t* b, int width) {
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    std::uint64_t wordA = 0;
    std::uint64_t wordB = 0;
    std::memcpy(&wordA, a + x, 8);
    std::memcpy(&wordB, b + x, 8);
    if (wordA != wordB) break;
  }
  while (a[x] == b[x]) ++x;
  return x;
}

int LastDifference(const std::uint8_t* a, const std::uint8_t* b, int width) {
  int end = width;
  for (; end >= 8; end -= 8) {
    std::uint64_t wordA = 0;
    std::uint64_t wordB = 0;
    std::memcpy(&wordA, a + end - 8, 8);
    std::memcpy(&wordB, b + end - 8, 8);
    if (wordA != wordB) break;
  }
  int x = end - 1;
  while (a[x] == b[x]) --x;
  return x;
}

int CodeSizeFor(unsigned colours) {
  int codeSize = kSmallestCodeSize;
  while (codeSize < kLargestCodeSize && (colours >> (1U << codeSize)) != 0) ++codeSize;
  return codeSize;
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
  // 640 columns go to 720 as every 8 to 9, the same column of the 8 shown twice.
  const bool eightToNine = page.width * 9 == kFrameWidth * 8;
  int lastSource = -1;
  for (int y = rows.first; y < rows.end; ++y) {
    const int sourceRow = SourceIndex(y, kFrameHeight, page.height);
    std::uint8_t* out = frame.pixels.data() + static_cast<std::ptrdiff_t>(y) * kFrameWidth;
    if (sourceRow == lastSource) {
      std::memcpy(out, out - kFrameWidth, kFrameWidth);  // a row shown twice
      continue;
    }
    lastSource = sourceRow;
    const std::uint8_t* source = Row(page, sourceRow);
    if (page.width == kFrameWidth) {
      std::memcpy(out, source, kFrameWidth);
    } else if (eightToNine) {
      for (int group = 0; group < kFrameWidth / 9; ++group, out += 9, source += 8) {
        for (int j = 0; j < 9; ++j) out[j] = source[sourceColumn[static_cast<std::size_t>(j)]];
      }
    } else {
      for (int x = 0; x < kFrameWidth; ++x) out[x] = source[sourceColumn[static_cast<std::size_t>(x)]];
    }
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
    left = std::min(left, FirstDifference(before, after, width));
    right = std::max(right, LastDifference(before, after, width));
  }
  if (top < 0) return std::nullopt;
  return FrameRect{left, top, right - left + 1, bottom - top + 1};
}

namespace {

// The runs of equal pixels in a row written either way, with the pixel before the row's first
// (the last of the row before), and the greatest colour in it, and the greatest a changed pixel
// takes. A new run starts where the colour changes, or, written transparent, where a pixel is
// unchanged and the one before is not or the other way round, or where both changed and their
// colours differ (no changed pixel takes the transparent index).
struct RowRuns {
  long opaque = 0;
  long seeThrough = 0;
  int greatest = 0;
  int greatestChanged = 0;
};

void CountRuns(const std::uint8_t* before, const std::uint8_t* after, int width, RowRuns& runs) {
  int opaque = 0;
  int seeThrough = 0;
  std::uint8_t greatest = 0;
  std::uint8_t greatestChanged = 0;
  // Each pixel against the one before in the same row: no value carried from pixel to pixel, so
  // that the compiler can take many at once.
  for (int x = 1; x < width; ++x) {
    const int same = before[x] == after[x] ? 1 : 0;
    const int sameBefore = before[x - 1] == after[x - 1] ? 1 : 0;
    const int colourChanges = after[x] != after[x - 1] ? 1 : 0;
    opaque += colourChanges;
    seeThrough += (same ^ sameBefore) | (colourChanges & (same ^ 1));
    greatest = std::max(greatest, after[x]);
    greatestChanged = std::max(greatestChanged, static_cast<std::uint8_t>(after[x] & (same - 1)));
  }
  runs.opaque += opaque;
  runs.seeThrough += seeThrough;
  runs.greatest = std::max({runs.greatest, int{greatest}, int{after[0]}});
  runs.greatestChanged = std::max({runs.greatestChanged, int{greatestChanged}, before[0] == after[0] ? 0 : int{after[0]}});
}

int CodeSizeForGreatest(int colour) { return CodeSizeFor(1U << (colour & 15)); }

// Whether a pixel of `rect` that changed takes `colour`.
bool ChangedPixelTakes(const FrameView& beneath, const FrameView& next, const FrameRect& rect, std::uint8_t colour) {
  const int width = rect.width;
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const std::uint8_t* before = beneath.Row(y) + rect.left;
    const std::uint8_t* after = next.Row(y) + rect.left;
    int takes = 0;
    for (int x = 0; x < width; ++x) takes |= (after[x] == colour) & (before[x] != colour);
    if (takes != 0) return true;
  }
  return false;
}

}  // namespace

void MakePatch(const FrameView& beneath, const FrameView& next, const FrameRect& rect, FramePatch& patch) {
  patch.rect = rect;
  patch.pixels.resize(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height));
  RowRuns runs;
  runs.opaque = 1;
  runs.seeThrough = 1;
  int lastColour = next.Row(rect.top)[rect.left];
  bool lastSame = beneath.Row(rect.top)[rect.left] == lastColour;
  std::uint8_t* out = patch.pixels.data();
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const std::uint8_t* before = beneath.Row(y) + rect.left;
    const std::uint8_t* after = next.Row(y) + rect.left;
    std::memcpy(out, after, static_cast<std::size_t>(rect.width));
    // The row's first pixel continues the row before's last.
    const bool same = before[0] == after[0];
    runs.opaque += after[0] != lastColour ? 1 : 0;
    runs.seeThrough += (same != lastSame) || (!same && after[0] != lastColour) ? 1 : 0;
    CountRuns(before, after, rect.width, runs);
    lastColour = after[rect.width - 1];
    lastSame = before[rect.width - 1] == after[rect.width - 1];
    out += rect.width;
  }
  // The first pixel was counted as a run of its own, against itself.
  runs.opaque -= 1;
  runs.seeThrough -= 1;
  patch.transparent = std::nullopt;
  patch.codeSize = CodeSizeForGreatest(runs.greatest);
  if (runs.seeThrough >= runs.opaque) return;
  // Locals, not the patch's members, which a byte pointer might alias for all the compiler knows.
  const int width = rect.width;
  const int bottom = rect.top + rect.height;
  // The transparent index: the lowest that no changed pixel takes, in the least code size.
  std::optional<std::uint8_t> transparent;
  int codeSize = CodeSizeForGreatest(runs.greatestChanged);
  for (int index = 0; index < (1 << kLargestCodeSize) && !transparent; ++index) {
    if (index == 1 << codeSize) ++codeSize;
    const auto candidate = static_cast<std::uint8_t>(index);
    if (!ChangedPixelTakes(beneath, next, rect, candidate)) transparent = candidate;
  }
  if (!transparent) return;
  patch.transparent = transparent;
  patch.codeSize = codeSize;
  const std::uint8_t seeThrough = *transparent;
  out = patch.pixels.data();
  for (int y = rect.top; y < bottom; ++y) {
    const std::uint8_t* before = beneath.Row(y) + rect.left;
    for (int x = 0; x < width; ++x) out[x] = before[x] == out[x] ? seeThrough : out[x];
    out += width;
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
