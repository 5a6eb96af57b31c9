// The thin-line-keeping sampler: one pass counting the colours of each area, one choosing.
#include "hosts/terminal_graphics_sampler.h"

#include <algorithm>
#include <array>

namespace velmo {
namespace {

// Reduces a grid of 4-bit colour indices to a coarser one, passing over an area's dominant colour
// where it merely repeats the surroundings. Sample first has MeasureAreas fill majority_ and
// runnerUp_ for the whole output, since LocalBackground also reads the majorities of areas below
// and to the right. These vectors are members rewritten by each call, so one sampler must not run
// two calls at once. 0xFF can stand for "no runner-up" because colours end at 15.
constexpr std::uint8_t kNone = 0xFF;

// Start of output pixel `o`'s area among `size` source pixels shared by `outSize` outputs; the
// area ends where the next starts, and has at least one pixel.
int AreaStart(int o, int size, int outSize) { return static_cast<int>(static_cast<long>(o) * size / outSize); }
// With 5 source pixels on 2 outputs the areas are pixels 0-1 and 2-4. With 2 on 4, outputs 0 and 1
// both start at 0, and the + 1 keeps the first area from being empty.
int AreaEnd(int o, int size, int outSize) {
  return std::max(AreaStart(o, size, outSize) + 1, AreaStart(o + 1, size, outSize));
}

}  // namespace

void ThinLineSampler::MeasureAreas(const std::uint8_t* source, int width, int height, int outWidth, int outHeight) {
  const auto cells = static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight);
  majority_.assign(cells, 0);
  runnerUp_.assign(cells, kNone);
  columnStarts_.resize(static_cast<std::size_t>(outWidth) + 1);
  for (int x = 0; x <= outWidth; ++x) columnStarts_[static_cast<std::size_t>(x)] = AreaStart(x, width, outWidth);
  // One histogram per output column, cleared for each output row, lets the source be read row by
  // row in memory order. A 16-bit counter holds up to 65535 pixels of one colour in an area.
  std::vector<std::array<std::uint16_t, 16>> counts(static_cast<std::size_t>(outWidth));
  for (int oy = 0; oy < outHeight; ++oy) {
    for (auto& count : counts) count.fill(0);
    const int yEnd = AreaEnd(oy, height, outHeight);
    for (int y = AreaStart(oy, height, outHeight); y < yEnd; ++y) {
      const std::uint8_t* row = source + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      for (int ox = 0; ox < outWidth; ++ox) {
        std::array<std::uint16_t, 16>& count = counts[static_cast<std::size_t>(ox)];
        const int xEnd = AreaEnd(ox, width, outWidth);
        for (int x = columnStarts_[static_cast<std::size_t>(ox)]; x < xEnd; ++x) ++count[row[x] & 0x0F];
      }
    }
    for (int ox = 0; ox < outWidth; ++ox) {
      const std::array<std::uint16_t, 16>& count = counts[static_cast<std::size_t>(ox)];
      int first = 0;
      for (int c = 1; c < 16; ++c) {
        // The comparison is strict, so on equal counts the lower colour index wins.
        if (count[static_cast<std::size_t>(c)] > count[static_cast<std::size_t>(first)]) first = c;
      }
      int second = -1;
      for (int c = 0; c < 16; ++c) {
        if (c == first || count[static_cast<std::size_t>(c)] == 0) continue;
        if (second < 0 || count[static_cast<std::size_t>(c)] > count[static_cast<std::size_t>(second)]) second = c;
      }
      const auto index = static_cast<std::size_t>(oy) * static_cast<std::size_t>(outWidth) + static_cast<std::size_t>(ox);
      majority_[index] = static_cast<std::uint8_t>(first);
      runnerUp_[index] = second < 0 ? kNone : static_cast<std::uint8_t>(second);
    }
  }
}

std::uint8_t ThinLineSampler::LocalBackground(int x, int y, int outWidth, int outHeight) const {
  std::array<std::uint8_t, 16> votes{};
  for (int ny = std::max(0, y - 1); ny <= std::min(outHeight - 1, y + 1); ++ny) {
    for (int nx = std::max(0, x - 1); nx <= std::min(outWidth - 1, x + 1); ++nx) {
      ++votes[majority_[static_cast<std::size_t>(ny) * static_cast<std::size_t>(outWidth) + static_cast<std::size_t>(nx)]];
    }
  }
  const std::uint8_t own = majority_[static_cast<std::size_t>(y) * static_cast<std::size_t>(outWidth) + static_cast<std::size_t>(x)];
  // Starting from the area's own majority and replacing it only on more votes keeps it on a tie.
  // At the borders fewer areas vote: 4 in a corner of a grid of at least 2x2.
  std::uint8_t best = own;
  for (int c = 0; c < 16; ++c) {
    if (votes[static_cast<std::size_t>(c)] > votes[best]) best = static_cast<std::uint8_t>(c);
  }
  return best;
}

void ThinLineSampler::Sample(const std::uint8_t* source, int width, int height, int outWidth, int outHeight,
                             std::vector<std::uint8_t>& out) {
  out.assign(static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight), 0);
  if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0) return;
  MeasureAreas(source, width, height, outWidth, outHeight);
  for (int y = 0; y < outHeight; ++y) {
    for (int x = 0; x < outWidth; ++x) {
      const auto index = static_cast<std::size_t>(y) * static_cast<std::size_t>(outWidth) + static_cast<std::size_t>(x);
      const std::uint8_t background = LocalBackground(x, y, outWidth, outHeight);
      const std::uint8_t majority = majority_[index];
      // An area with 12 pixels of colour 0 and 4 of colour 15, amid areas of mostly 0, gives 15.
      // If 15 were its majority there, it would already stand out and be kept.
      if (majority != background) {
        out[index] = majority;
      } else {
        out[index] = runnerUp_[index] == kNone ? majority : runnerUp_[index];
      }
    }
  }
}

}  // namespace velmo
