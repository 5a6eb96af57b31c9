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
//    area's own majority on a tie), i.e. what the neighbourhood is mostly made of; beyond the
//    picture's edges the areas are the black border the picture is shown in;
//  - the output is the most frequent colour of the area that is not the local background,
//    or the background when the area holds nothing else.
// A thin line on a plain ground thus shows wherever it touches an area; a plain region keeps
// its colour; an edge between two regions moves by at most one output pixel.
class ThinLineSampler {
 public:
  // A new geometry: `width` x `height` source pixels onto `outWidth` x `outHeight`; the next
  // update samples everything.
  void Reset(int width, int height, int outWidth, int outHeight);
  // Samples `source` again where its rows marked in `changedRows` (one flag per source row)
  // lie, and every output pixel whose neighbourhood they touch; everything after a Reset.
  void Update(const std::uint8_t* source, const std::vector<bool>& changedRows);
  // The output, row after row.
  [[nodiscard]] const std::vector<std::uint8_t>& Output() const { return out_; }

  // Reset and a full update in one.
  void Sample(const std::uint8_t* source, int width, int height, int outWidth, int outHeight,
              std::vector<std::uint8_t>& out);

 private:
  void MeasureAreaRow(const std::uint8_t* source, int outY);
  void ChooseRow(int outY);
  [[nodiscard]] std::uint8_t LocalBackground(int x, int y) const;

  int width_ = 0;
  int outWidth_ = 0;
  int outHeight_ = 0;
  bool all_ = true;
  std::vector<int> columnStarts_;  // outWidth + 1 entries; area x covers [start, end)
  std::vector<int> columnEnds_;
  std::vector<int> rowStarts_;
  std::vector<int> rowEnds_;
  std::vector<std::uint8_t> majority_;
  std::vector<std::uint8_t> runnerUp_;  // kNone when the area has one colour only
  std::vector<std::uint8_t> out_;
  std::vector<bool> measured_;  // per output row, scratch
};

}  // namespace velmo
