// Sharp scaling: axis maps computed once per size; each changed source row is converted and
// scaled straight into the target, further output rows of it copied there, blended rows mixed
// from the two source rows they straddle.
#include "hosts/window/scaling.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace velmo {
namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
// A group wider than this gains little over the map itself.
constexpr int kLargestGroup = 64;

// Mixes two rows already in the target into `out`. Most of two neighbouring rows is alike (a
// background, a letter's upright strokes): a stretch alike in both is copied, unblended.
void MixRows(const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t weight, std::uint32_t* out,
             std::size_t width) {
  constexpr std::size_t kStretch = 8;
  std::size_t x = 0;
  for (; x + kStretch <= width; x += kStretch) {
    if (std::memcmp(upper + x, lower + x, kStretch * sizeof(std::uint32_t)) == 0) {
      std::memcpy(out + x, upper + x, kStretch * sizeof(std::uint32_t));
      continue;
    }
    for (std::size_t i = x; i < x + kStretch; ++i) out[i] = upper[i] == lower[i] ? upper[i] : BlendPixels(upper[i], lower[i], weight);
  }
  for (; x < width; ++x) out[x] = upper[x] == lower[x] ? upper[x] : BlendPixels(upper[x], lower[x], weight);
}

}  // namespace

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

int WholeFactorWithin(int width, int height) {
  return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
}

// Output pixel o covers source span [o * source / output, (o + 1) * source / output). Enlarging,
// a span lies within one source pixel (copied) or straddles the edge of two (blended by how
// much of each it covers), so at a whole factor nothing blends, and otherwise only one output
// pixel per source edge does. Shrinking to no less than half (the text mode's 720 columns in a
// window narrower than 720), a span covers two source pixels, or a whole one and slivers of its
// neighbours: it blends the two it covers most by their shares, so no column is dropped. Below
// half, each output takes the source pixel at its centre.
std::vector<AxisSample> SharpAxisMap(int sourceSize, int outputSize) {
  std::vector<AxisSample> map(static_cast<std::size_t>(std::max(outputSize, 0)));
  const long in = sourceSize;
  const long out = outputSize;
  for (long o = 0; o < out; ++o) {
    AxisSample& sample = map[static_cast<std::size_t>(o)];
    if (2 * out < in) {
      sample.first = sample.second = static_cast<int>((2 * o + 1) * in / (2 * out));
      continue;
    }
    const long start = o * in;      // in 1/out of a source pixel
    const long end = start + in;
    long first = start / out;
    long last = (end - 1) / out;
    long coveredByFirst = (first + 1) * out - start;
    long coveredByLast = end - last * out;
    if (last == first + 2) {
      // A whole middle pixel and two slivers: the middle one and the larger sliver.
      if (coveredByFirst >= coveredByLast) {
        last = first + 1;
        coveredByLast = out;
      } else {
        first = first + 1;
        coveredByFirst = out;
      }
    }
    sample.first = static_cast<int>(first);
    sample.second = static_cast<int>(last);
    if (first != last) {
      const long shared = coveredByFirst + coveredByLast;
      sample.weight = static_cast<std::uint32_t>((coveredByLast * 256 + shared / 2) / shared);
    }
    if (sample.weight == 256) sample.first = sample.second;
    if (sample.weight == 0 || sample.weight == 256) {
      sample.second = sample.first;
      sample.weight = 0;
    }
  }
  return map;
}

void SharpScaler::Configure(int sourceWidth, int sourceHeight, PixelRect output) {
  output_ = output;
  across_ = SharpAxisMap(sourceWidth, output.width);
  down_ = SharpAxisMap(sourceHeight, output.height);
  const bool whole = sourceWidth > 0 && output.width % sourceWidth == 0;
  wholeFactorAcross_ = whole ? output.width / sourceWidth : 0;
  FindGroupAcross(sourceWidth);
}

// The map across repeats wherever the sizes' ratio in lowest terms is small: output column
// o + q starts p source columns after o does (q * source = p * output), with the same shares,
// and a group of q output columns shows only its own p source columns. So a group whose columns
// are all one colour is that colour throughout (a text cell's background, most of a row).
void SharpScaler::FindGroupAcross(int sourceWidth) {
  group_.clear();
  groupSource_ = groupOutput_ = 0;
  if (wholeFactorAcross_ > 0 || sourceWidth <= 0 || output_.width <= 0) return;
  const int divisor = std::gcd(sourceWidth, output_.width);
  if (output_.width / divisor > kLargestGroup || sourceWidth / divisor > kLargestGroup) return;
  groupSource_ = sourceWidth / divisor;
  groupOutput_ = output_.width / divisor;
  group_.assign(across_.begin(), across_.begin() + groupOutput_);
}

RowSpan SharpScaler::OutputRowsFor(RowSpan rows) const {
  const auto begin = std::partition_point(down_.begin(), down_.end(),
                                          [&](const AxisSample& s) { return s.second < rows.first; });
  const auto end = std::partition_point(begin, down_.end(), [&](const AxisSample& s) { return s.first < rows.end; });
  return {static_cast<int>(begin - down_.begin()), static_cast<int>(end - down_.begin())};
}

// At a whole factor each source pixel is repeated (640 columns doubled, the common case);
// otherwise most neighbours still have the same colour (a letter's background, a filled area)
// and need no blend.
void SharpScaler::ScaleRowAcross(const std::uint8_t* source, const std::array<std::uint32_t, 16>& colours,
                                 std::uint32_t* out) const {
  if (wholeFactorAcross_ == 2) {
    const int sourceWidth = output_.width / 2;
    for (int x = 0; x < sourceWidth; ++x) out[2 * x] = out[2 * x + 1] = colours[source[x] & 0x0F];
    return;
  }
  if (wholeFactorAcross_ > 0) {
    const int sourceWidth = output_.width / wholeFactorAcross_;
    for (int x = 0; x < sourceWidth; ++x) {
      const std::uint32_t colour = colours[source[x] & 0x0F];
      for (int i = 0; i < wholeFactorAcross_; ++i) *out++ = colour;
    }
    return;
  }
  if (!group_.empty()) {
    ScaleRowInGroups(source, colours, out);
    return;
  }
  for (const AxisSample& sample : across_) {
    const std::uint8_t first = source[sample.first] & 0x0F;
    const std::uint8_t second = source[sample.second] & 0x0F;
    *out++ = first == second ? colours[first] : BlendPixels(colours[first], colours[second], sample.weight);
  }
}

// A group's outputs inside one source column take its colour; those on an edge blend the two
// whatever they are (two of one colour blend to it exactly), which costs less than a branch on
// the picture's colours would where letters make them unforeseeable.
void SharpScaler::ScaleRowInGroups(const std::uint8_t* source, const std::array<std::uint32_t, 16>& colours,
                                   std::uint32_t* out) const {
  const int groupSource = groupSource_;
  const int groupOutput = groupOutput_;
  const AxisSample* group = group_.data();
  const int groups = output_.width / groupOutput;
  for (int g = 0; g < groups; ++g, source += groupSource, out += groupOutput) {
    unsigned differs = 0;
    for (int x = 1; x < groupSource; ++x) differs |= static_cast<unsigned>(source[x] ^ source[0]);
    if (differs == 0) {
      std::fill_n(out, groupOutput, colours[source[0] & 0x0F]);
      continue;
    }
    for (int o = 0; o < groupOutput; ++o) {
      const AxisSample& sample = group[o];
      const std::uint32_t first = colours[source[sample.first] & 0x0F];
      out[o] = sample.weight == 0 ? first : BlendPixels(first, colours[source[sample.second] & 0x0F], sample.weight);
    }
  }
}

void SharpScaler::BlendRowsAcross(const std::uint8_t* upper, const std::uint8_t* lower, std::uint32_t weight,
                                  const std::array<std::uint32_t, 16>& colours, std::uint32_t* out) const {
  const auto across = [&](const std::uint8_t* source, const AxisSample& sample) {
    const std::uint8_t first = source[sample.first] & 0x0F;
    const std::uint8_t second = source[sample.second] & 0x0F;
    return first == second ? colours[first] : BlendPixels(colours[first], colours[second], sample.weight);
  };
  for (const AxisSample& sample : across_) {
    const std::uint32_t a = across(upper, sample);
    const std::uint32_t b = across(lower, sample);
    *out++ = a == b ? a : BlendPixels(a, b, weight);
  }
}

// A row that straddles two source rows is mixed from the row above, when that shows the upper
// one, and the row below, written first, when that shows the lower one: each source row is
// converted once however it is scaled. Source rows alike (a text row's blank lines, a letter's
// upright strokes, a filled area) are one row: an output row showing one that the row above
// already shows is a copy of it, and a row straddling two alike shows the one. Where the row
// above `rows` is known to show the picture, it is mixed or copied from too; the row below is
// written for the mix even when it lies past `rows`.
void SharpScaler::WriteRows(const IndexedImage& image, const std::array<std::uint32_t, 16>& colours, RowSpan rows,
                            std::uint32_t* target, int pitchPixels, bool neighboursShown) const {
  const auto sourceRow = [&](int y) {
    return image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
  };
  const auto alike = [&](int a, int b) {
    return a == b || std::memcmp(sourceRow(a), sourceRow(b), static_cast<std::size_t>(image.width)) == 0;
  };
  const auto width = static_cast<std::size_t>(output_.width);
  const int outputRows = static_cast<int>(down_.size());
  // A source row the row above shows as it is; -1: none, or a mix.
  int aboveSource = -1;
  if (neighboursShown && rows.first > 0 && down_[static_cast<std::size_t>(rows.first - 1)].weight == 0) {
    aboveSource = down_[static_cast<std::size_t>(rows.first - 1)].first;
  }
  for (int o = rows.first; o < rows.end; ++o) {
    const AxisSample& sample = down_[static_cast<std::size_t>(o)];
    std::uint32_t* out = target + static_cast<std::ptrdiff_t>(output_.y + o) * pitchPixels + output_.x;
    if (sample.weight == 0 || alike(sample.first, sample.second)) {
      if (aboveSource >= 0 && alike(sample.first, aboveSource)) {
        std::memcpy(out, out - pitchPixels, width * sizeof(std::uint32_t));
      } else {
        ScaleRowAcross(sourceRow(sample.first), colours, out);
      }
      aboveSource = sample.first;
      continue;
    }
    const AxisSample* below = o + 1 < outputRows ? &down_[static_cast<std::size_t>(o + 1)] : nullptr;
    if (aboveSource >= 0 && alike(aboveSource, sample.first) && below != nullptr && below->weight == 0 &&
        below->first == sample.second) {
      ScaleRowAcross(sourceRow(sample.second), colours, out + pitchPixels);
      MixRows(out - pitchPixels, out + pitchPixels, sample.weight, out, width);
      aboveSource = sample.second;
      ++o;  // the row below is written
      continue;
    }
    BlendRowsAcross(sourceRow(sample.first), sourceRow(sample.second), sample.weight, colours, out);
    aboveSource = -1;
  }
}

}  // namespace velmo
