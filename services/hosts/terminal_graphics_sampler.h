// Shrinks a picture of colour indices to a coarser grid (the half-cells of a terminal) without
// losing thin lines: a one-pixel ring or line must stay visible where plain averaging or a
// majority vote would wash it out.
#pragma once

#include <cstdint>
#include <vector>

namespace velmo {

// The rule, per output pixel and the source area it covers:
//  - the area's own majority colour, and its runner-up (the most frequent other colour);
//  - the local background: the most common majority among the 3x3 areas around it (the
//    area's own majority on a tie), i.e. what the neighbourhood is mostly made of;
//  - the output is the most frequent colour of the area that is not the local background,
//    or the background when the area holds nothing else.
// A thin line on a plain ground thus shows wherever it touches an area; a plain region keeps
// its colour; an edge between two regions moves by at most one output pixel.
class ThinLineSampler {
 public:
  // Samples `source` (width x height, row after row) onto `outWidth` x `outHeight` into `out`.
  void Sample(const std::uint8_t* source, int width, int height, int outWidth, int outHeight,
              std::vector<std::uint8_t>& out);

 private:
  void MeasureAreas(const std::uint8_t* source, int width, int height, int outWidth, int outHeight);
  [[nodiscard]] std::uint8_t LocalBackground(int x, int y, int outWidth, int outHeight) const;

  std::vector<std::uint8_t> majority_;
  std::vector<std::uint8_t> runnerUp_;  // kNone when the area has one colour only
  std::vector<int> columnStarts_;
};

}  // namespace velmo
