// Sharp scaling of the picture onto a window: each source pixel becomes a whole number of crisp
// output pixels, and only an output pixel that straddles the edge between two source pixels
// blends them (by area). At a whole factor that is plain nearest-neighbour. Pixels are 32-bit
// values in the window's own format.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "display/visible_picture.h"
#include "display/page_image.h"

namespace velmo {

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Every mode fills the same 4:3 screen, as on the monitor: the largest 4:3 rectangle centred in
// a drawable of this size (the rest are black bars).
PixelRect FitFourByThree(int width, int height);
// The largest whole k with 640k x 480k within width x height; at least 1.
int WholeFactorWithin(int width, int height);

// Where one output pixel of an axis takes its colour: `first`, blended towards `second` by
// `weight`/256; the weight is 0 (and second == first) for an output inside one source pixel.
struct AxisSample {
  int first = 0;
  int second = 0;
  std::uint32_t weight = 0;
};
std::vector<AxisSample> SharpAxisMap(int sourceSize, int outputSize);

// Blends two 32-bit pixels channel by channel; weight 0..256 is the share of `b`.
inline std::uint32_t BlendPixels(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t redBlue = (((a & 0x00FF00FFU) * keep + (b & 0x00FF00FFU) * weight) >> 8) & 0x00FF00FFU;
  const std::uint32_t greenAlpha = (((a >> 8) & 0x00FF00FFU) * keep + ((b >> 8) & 0x00FF00FFU) * weight) & 0xFF00FF00U;
  return redBlue | greenAlpha;
}

class SharpScaler {
 public:
  // Prepares scaling a picture of `sourceWidth` x `sourceHeight` onto `output`.
  void Configure(int sourceWidth, int sourceHeight, PixelRect output);
  [[nodiscard]] const PixelRect& Output() const { return output_; }

  // The output rows (from the top of the output rectangle) that depend on source rows `rows`.
  [[nodiscard]] RowSpan OutputRowsFor(RowSpan rows) const;
  // Writes output rows `rows` of `image` into a 32-bit target whose row pitch is `pitchPixels`;
  // the target holds the whole drawable, the output rectangle at its place. The palette indices
  // become `colours` on the way, in one pass into the target; an output row showing the same
  // source row as the one above it is a copy of that row. A last row that straddles into the
  // row below writes that one too, as the picture has it. `neighboursShown`: the target's row
  // just above `rows` shows the picture as this scaler wrote it (nothing drawn over it), so a
  // first row straddling into it is mixed from it.
  void WriteRows(const IndexedImage& image, const std::array<std::uint32_t, 16>& colours, RowSpan rows,
                 std::uint32_t* target, int pitchPixels, bool neighboursShown = false) const;

 private:
  void ScaleRowAcross(const std::uint8_t* source, const std::array<std::uint32_t, 16>& colours,
                      std::uint32_t* out) const;
  void ScaleRowInGroups(const std::uint8_t* source, const std::array<std::uint32_t, 16>& colours,
                        std::uint32_t* out) const;
  void FindGroupAcross(int sourceWidth);
  void BlendRowsAcross(const std::uint8_t* upper, const std::uint8_t* lower, std::uint32_t weight,
                       const std::array<std::uint32_t, 16>& colours, std::uint32_t* out) const;

  PixelRect output_;
  std::vector<AxisSample> across_;
  std::vector<AxisSample> down_;
  int wholeFactorAcross_ = 0;  // k when each source column is exactly k output columns, else 0
  // Where the map across repeats every `groupSource_` source columns and `groupOutput_` output
  // columns (the text mode's 9 to 16 at 1280), one group's samples, counted from its start;
  // empty when it does not, or only after too many.
  std::vector<AxisSample> group_;
  int groupSource_ = 0;
  int groupOutput_ = 0;
};

}  // namespace velmo
