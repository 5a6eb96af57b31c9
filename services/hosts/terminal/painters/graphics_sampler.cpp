// The thin-line-keeping sampler: areas measured (majority, runner-up) only where source rows
// changed, uniform areas recognised without counting, then the choice per output pixel.
#include "hosts/terminal/painters/graphics_sampler.h"

#include <algorithm>
#include <array>

namespace velmo {
namespace {

// Shrinks a picture of 16 colour indices to a coarser grid in two stages: each output pixel first
// gets the majority and runner-up colours of its source area, then shows one of the two, depending
// on the majorities around it. The measured colours stay in the object between calls, so a later
// update measures again just the output rows whose source rows changed. Reset has to come first,
// as it sizes the buffers and area bounds that the other methods index. kNone, outside the colour
// range 0 to 15, marks an area without a second colour.
constexpr std::uint8_t kNone = 0xFF;
constexpr std::uint8_t kBorderColour = 0;

// Start of output pixel `o`'s area among `size` source pixels shared by `outSize` outputs; the
// area ends where the next starts, and has at least one pixel.
int AreaStart(int o, int size, int outSize) { return static_cast<int>(static_cast<long>(o) * size / outSize); }
// With 10 source pixels on 4 outputs the areas are [0,2), [2,5), [5,7) and [7,10). When outputs
// outnumber source pixels, the maximum widens an empty area to one pixel, which neighbouring
// outputs then share.
int AreaEnd(int o, int size, int outSize) {
  return std::max(AreaStart(o, size, outSize) + 1, AreaStart(o + 1, size, outSize));
}

}  // namespace

void ThinLineSampler::Reset(int width, int height, int outWidth, int outHeight) {
  width_ = width;
  outWidth_ = outWidth;
  outHeight_ = outHeight;
  // The buffers below are wiped, so the next Update must measure every row whatever its flags say.
  all_ = true;
  columnStarts_.resize(static_cast<std::size_t>(outWidth));
  columnEnds_.resize(static_cast<std::size_t>(outWidth));
  for (int x = 0; x < outWidth; ++x) {
    columnStarts_[static_cast<std::size_t>(x)] = AreaStart(x, width, outWidth);
    columnEnds_[static_cast<std::size_t>(x)] = AreaEnd(x, width, outWidth);
  }
  rowStarts_.resize(static_cast<std::size_t>(outHeight));
  rowEnds_.resize(static_cast<std::size_t>(outHeight));
  for (int y = 0; y < outHeight; ++y) {
    rowStarts_[static_cast<std::size_t>(y)] = AreaStart(y, height, outHeight);
    rowEnds_[static_cast<std::size_t>(y)] = AreaEnd(y, height, outHeight);
  }
  const auto cells = static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight);
  majority_.assign(cells, 0);
  runnerUp_.assign(cells, kNone);
  out_.assign(cells, 0);
}

void ThinLineSampler::MeasureAreaRow(const std::uint8_t* source, int outY) {
  const int yStart = rowStarts_[static_cast<std::size_t>(outY)];
  const int yEnd = rowEnds_[static_cast<std::size_t>(outY)];
  const auto stride = static_cast<std::size_t>(width_);
  for (int outX = 0; outX < outWidth_; ++outX) {
    const int xStart = columnStarts_[static_cast<std::size_t>(outX)];
    const int xEnd = columnEnds_[static_cast<std::size_t>(outX)];
    const std::uint8_t first = source[static_cast<std::size_t>(yStart) * stride + static_cast<std::size_t>(xStart)];
    // Gathers the bits in which any pixel differs from the first; zero means one colour, and the
    // counting below is skipped.
    std::uint8_t differs = 0;
    for (int y = yStart; y < yEnd; ++y) {
      const std::uint8_t* row = source + static_cast<std::size_t>(y) * stride;
      for (int x = xStart; x < xEnd; ++x) differs |= static_cast<std::uint8_t>(row[x] ^ first);
    }
    const auto index = static_cast<std::size_t>(outY) * static_cast<std::size_t>(outWidth_) + static_cast<std::size_t>(outX);
    if (differs == 0) {
      majority_[index] = static_cast<std::uint8_t>(first & 0x0F);
      runnerUp_[index] = kNone;
      continue;
    }
    std::array<std::uint16_t, 16> count{};
    for (int y = yStart; y < yEnd; ++y) {
      const std::uint8_t* row = source + static_cast<std::size_t>(y) * stride;
      for (int x = xStart; x < xEnd; ++x) ++count[row[x] & 0x0F];
    }
    int best = 0;
    int second = -1;
    // Ties go to the lower index: 8 pixels each of colours 3 and 5 give majority 3 and runner-up
    // 5.
    for (int c = 1; c < 16; ++c) {
      if (count[static_cast<std::size_t>(c)] > count[static_cast<std::size_t>(best)]) best = c;
    }
    for (int c = 0; c < 16; ++c) {
      if (c == best || count[static_cast<std::size_t>(c)] == 0) continue;
      if (second < 0 || count[static_cast<std::size_t>(c)] > count[static_cast<std::size_t>(second)]) second = c;
    }
    majority_[index] = static_cast<std::uint8_t>(best);
    // No second colour turns up here when the bytes differ only in their upper four bits, which
    // the count masks off.
    runnerUp_[index] = second < 0 ? kNone : static_cast<std::uint8_t>(second);
  }
}

// Around the picture is the border the terminal shows it in, black: the areas there vote for
// black, so that a frame along one edge of the picture fares as one along the other, and as a
// band inside it would (clipping the neighbourhood instead ties it at the edges).
std::uint8_t ThinLineSampler::LocalBackground(int x, int y) const {
  const auto at = [&](int ax, int ay) -> std::uint8_t {
    if (ax < 0 || ay < 0 || ax >= outWidth_ || ay >= outHeight_) return kBorderColour;
    return majority_[static_cast<std::size_t>(ay) * static_cast<std::size_t>(outWidth_) + static_cast<std::size_t>(ax)];
  };
  const std::uint8_t own = at(x, y);
  bool alike = true;
  for (int ny = y - 1; ny <= y + 1 && alike; ++ny) {
    for (int nx = x - 1; nx <= x + 1; ++nx) alike = alike && at(nx, ny) == own;
  }
  if (alike) return own;
  std::array<std::uint8_t, 16> votes{};
  for (int ny = y - 1; ny <= y + 1; ++ny) {
    for (int nx = x - 1; nx <= x + 1; ++nx) ++votes[at(nx, ny)];
  }
  // Starting from the area's own majority with a strict comparison lets it win ties. At a corner 5
  // of the 9 votes lie outside the picture, so black wins there.
  std::uint8_t best = own;
  for (int c = 0; c < 16; ++c) {
    if (votes[static_cast<std::size_t>(c)] > votes[best]) best = static_cast<std::uint8_t>(c);
  }
  return best;
}

void ThinLineSampler::ChooseRow(int outY) {
  for (int x = 0; x < outWidth_; ++x) {
    const auto index = static_cast<std::size_t>(outY) * static_cast<std::size_t>(outWidth_) + static_cast<std::size_t>(x);
    const std::uint8_t majority = majority_[index];
    const std::uint8_t runnerUp = runnerUp_[index];
    if (runnerUp == kNone) {
      // An area of one colour shows it.
      out_[index] = majority;
      continue;
    }
    // A one-pixel line of colour 15 through a 4x4 area on black gives majority 0 with 12 pixels
    // and runner-up 15 with 4; the background is 0 too, so the line shows.
    out_[index] = LocalBackground(x, outY) == majority ? runnerUp : majority;
  }
}

void ThinLineSampler::Update(const std::uint8_t* source, const std::vector<bool>& changedRows) {
  if (outWidth_ <= 0 || outHeight_ <= 0 || width_ <= 0) return;
  measured_.assign(static_cast<std::size_t>(outHeight_), false);
  // All measuring is done before any choosing, because a row's choice also reads the majorities of
  // the row below it.
  for (int y = 0; y < outHeight_; ++y) {
    bool changed = all_;
    for (int row = rowStarts_[static_cast<std::size_t>(y)]; !changed && row < rowEnds_[static_cast<std::size_t>(y)]; ++row) {
      changed = changedRows[static_cast<std::size_t>(row)];
    }
    if (!changed) continue;
    MeasureAreaRow(source, y);
    measured_[static_cast<std::size_t>(y)] = true;
  }
  for (int y = 0; y < outHeight_; ++y) {
    // The background looks one area up and down, so a measured row can alter the output of both
    // its neighbours.
    const bool near = measured_[static_cast<std::size_t>(y)] || (y > 0 && measured_[static_cast<std::size_t>(y - 1)]) ||
                      (y + 1 < outHeight_ && measured_[static_cast<std::size_t>(y + 1)]);
    if (near) ChooseRow(y);
  }
  all_ = false;
}

void ThinLineSampler::Sample(const std::uint8_t* source, int width, int height, int outWidth, int outHeight,
                             std::vector<std::uint8_t>& out) {
  Reset(width, height, outWidth, outHeight);
  // The flags are not consulted, since Reset has just asked for everything; the maximum keeps a
  // negative height from becoming a huge vector size.
  Update(source, std::vector<bool>(static_cast<std::size_t>(std::max(height, 0)), true));
  out = out_;
}

}  // namespace velmo
