// Sharp scaling: axis maps computed once per size, rows converted once per change, output rows
// copied or blended from two converted rows.
#include "hosts/window_scaling.h"

#include <algorithm>
#include <cstring>

namespace velmo {
namespace {

// Scales a 16-colour indexed picture into a rectangle of 32-bit pixels in two passes. Configure
// builds one axis map across and one down, ConvertRows turns source rows into colour rows already
// at output width, and WriteRows spreads those rows down the target. OutputRowsFor links the
// passes by turning changed source rows into the output rows that depend on them. Configure comes
// first, and a source row must be converted before an output row that samples it is written.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

}  // namespace

// Compares by cross-multiplying, so no ratio is rounded: 1920x1080 gives 5760 > 4320, so the
// height stays 1080, the width becomes 1440 and x is 240.
PixelRect FitFourByThree(int width, int height) {
  PixelRect rect;
  if (static_cast<long>(width) * 3 > static_cast<long>(height) * 4) {
    rect.height = height;
    rect.width = height * 4 / 3;
  } else {
    rect.width = width;
    rect.height = width * 3 / 4;
  }
  rect.x = (width - rect.width) / 2;
  rect.y = (height - rect.height) / 2;
  return rect;
}

// 1920x1080 gives min(3, 2) = 2. A window smaller than the screen still gets 1, so the result may
// not fit in it.
int WholeFactorWithin(int width, int height) {
  return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
}

// Output pixel o samples the picture magnified k times (k the whole factor) at its centre,
// (o + 1/2) * k * source / output - 1/2, interpolating between the two nearest magnified pixels.
// Both belong to the same source pixel except at the edge between two, so only edges blend.
std::vector<AxisSample> SharpAxisMap(int sourceSize, int outputSize) {
  const long whole = std::max(1, outputSize / sourceSize);
  const long magnified = whole * sourceSize;
  std::vector<AxisSample> map(static_cast<std::size_t>(std::max(outputSize, 0)));
  for (long o = 0; o < outputSize; ++o) {
    const long position = (2 * o + 1) * magnified * 128 / outputSize - 128;  // in 1/256 pixel
    // Position can be as low as -128, where plain division would round up to 0 and leave a
    // negative fraction.
    const long below = position >= 0 ? position / 256 : -1;
    const long fraction = position - below * 256;
    const long first = std::clamp(below, 0L, magnified - 1) / whole;
    const long second = std::clamp(below + 1, 0L, magnified - 1) / whole;
    AxisSample& sample = map[static_cast<std::size_t>(o)];
    sample.first = static_cast<int>(first);
    sample.second = static_cast<int>(second);
    // With 2 source pixels on 5 outputs, k is 2 and output 2 lands at 384: below 1, fraction 128,
    // an even blend of sources 0 and 1. The other four outputs get weight 0.
    sample.weight = first == second ? 0 : static_cast<std::uint32_t>(fraction);
    // Keeps OutputRowsFor from counting a row that contributes nothing.
    if (sample.weight == 0) sample.second = sample.first;
  }
  return map;
}

void SharpScaler::Configure(int sourceWidth, int sourceHeight, PixelRect output) {
  output_ = output;
  across_ = SharpAxisMap(sourceWidth, output.width);
  down_ = SharpAxisMap(sourceHeight, output.height);
  // Clears the converted rows, so every source row needs converting again after a size change.
  scaledRows_.assign(static_cast<std::size_t>(sourceHeight) * static_cast<std::size_t>(output.width), 0);
}

void SharpScaler::ConvertRows(const IndexedImage& image, const std::array<std::uint32_t, 16>& colours,
                              RowSpan rows) {
  const auto width = static_cast<std::size_t>(output_.width);
  for (int y = rows.first; y < rows.end; ++y) {
    const std::uint8_t* source = image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
    std::uint32_t* scaled = scaledRows_.data() + static_cast<std::size_t>(y) * width;
    for (std::size_t x = 0; x < width; ++x) {
      const AxisSample& sample = across_[x];
      const std::uint32_t first = colours[source[sample.first] & 0x0F];
      scaled[x] = sample.weight == 0 ? first
                                     : BlendPixels(first, colours[source[sample.second] & 0x0F], sample.weight);
    }
  }
}

// Relies on first and second never decreasing along the map. With 2 rows on 5, source row 1 gives
// output rows 2 up to 5 and source row 0 gives 0 up to 3; the blended row 2 belongs to both.
RowSpan SharpScaler::OutputRowsFor(RowSpan rows) const {
  const auto begin = std::partition_point(down_.begin(), down_.end(),
                                          [&](const AxisSample& s) { return s.second < rows.first; });
  const auto end = std::partition_point(begin, down_.end(), [&](const AxisSample& s) { return s.first < rows.end; });
  return {static_cast<int>(begin - down_.begin()), static_cast<int>(end - down_.begin())};
}

void SharpScaler::WriteRows(RowSpan rows, std::uint32_t* target, int pitchPixels) const {
  const auto width = static_cast<std::size_t>(output_.width);
  for (int o = rows.first; o < rows.end; ++o) {
    const AxisSample& sample = down_[static_cast<std::size_t>(o)];
    // Rows count from the top of the output rectangle, and the pitch is in pixels, not bytes.
    std::uint32_t* out = target + static_cast<std::ptrdiff_t>(output_.y + o) * pitchPixels + output_.x;
    const std::uint32_t* first = scaledRows_.data() + static_cast<std::size_t>(sample.first) * width;
    if (sample.weight == 0) {
      std::memcpy(out, first, width * sizeof(std::uint32_t));
      continue;
    }
    const std::uint32_t* second = scaledRows_.data() + static_cast<std::size_t>(sample.second) * width;
    for (std::size_t x = 0; x < width; ++x) out[x] = BlendPixels(first[x], second[x], sample.weight);
  }
}

}  // namespace velmo
