// The kernels' loops, written as directly as the work allows.
#include "limit_kernels.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "display/fonts.h"

namespace velmo::bench {
namespace {

// Repeats the programs' drawing work on plain byte arrays, giving benchmarks a floor to compare
// with. Each kernel owns its pages and carries its position from one call to the next, so
// successive calls draw successive frames. The DoNotOptimize and ClobberMemory calls keep the
// compiler from dropping loops and stores whose results nobody reads.
constexpr std::align_val_t kPageAlignment{4096};
constexpr char kTitle[] = " Velmo 1999 By: Torvianel Quesk.  The New Operating System for the Dos dummy. ";

}  // namespace

// The block starts on a 4 KiB boundary and data() lies `offset` bytes into it, so two arrays with
// offsets 0 and 2048 sit half a page apart. Clearing the bytes also touches the memory before any
// timing.
AlignedBytes::AlignedBytes(std::size_t size, std::size_t offset)
    : block_(static_cast<std::uint8_t*>(::operator new[](size + offset, kPageAlignment))), offset_(offset), size_(size) {
  std::memset(data(), 0, size_);
}

// Memory from the aligned new must go back through the delete with the same alignment.
void AlignedBytes::Delete::operator()(std::uint8_t* bytes) const { ::operator delete[](bytes, kPageAlignment); }

MarqueeKernel::MarqueeKernel() : text_(kTitle), cells_(80 * 25 * 2, 0) {}

void MarqueeKernel::Step() {
  std::string built;
  // Rotates the title left by one: the characters from index 1 on, then the old first one, so the
  // length stays 78.
  for (std::size_t i = 1; i < text_.size(); ++i) built += text_[i];
  built += text_.substr(0, 1);
  text_ = built;
  for (float pause = 1; pause <= 1000; pause += 1) benchmark::DoNotOptimize(pause);
  // Row 12, column 1, both from zero, at two bytes a cell: byte 1922. The 78 cells end at column
  // 78, inside the row.
  std::uint8_t* cell = cells_.data() + (12 * 80 + 1) * 2;
  for (const char c : text_) {
    *cell++ = static_cast<std::uint8_t>(c);
    *cell++ = 0x17;
  }
  benchmark::ClobberMemory();
}

// The two pages half a 4 KiB page apart, the best case for the copy.
BannerKernel::BannerKernel() : shown_(640 * 350, 0), hidden_(640 * 350, 2048) {
  for (int c = 1; c <= 80; ++c) {
    for (int r = 1; r <= 16; ++r) bitmap_[c][r] = static_cast<std::int16_t>((c * 7 + r) % 3 == 0 ? 15 : 0);
  }
}

void BannerKernel::Frame() {
  std::memset(hidden_.data(), 0, hidden_.size());
  // Offsets run -30, 20, up to 670, then wrap to -80 and step to -30 again: a cycle of 15 frames.
  // At 670 the whole banner is off the page.
  if (offset_ > 640) offset_ = -80;
  offset_ += 50;
  const double pi = 4.0 * std::atan(1.0);
  for (int r = 1; r <= 16; ++r) {
    for (int x = offset_; x <= offset_ + 80; ++x) {
      const int wave = static_cast<int>(std::nearbyint(std::sin(x * pi / 180.0) * 50 + 270.0));
      const int y = wave + r - 100;
      // Only x needs a check: wave stays within 220 to 320, so y stays within 121 to 236 of the
      // 350 rows. Column 0 of the bitmap is never filled and draws black.
      if (x >= 0 && x < 640) hidden_.data()[y * 640 + x] = static_cast<std::uint8_t>(bitmap_[x - offset_][r]);
    }
  }
  std::memcpy(shown_.data(), hidden_.data(), shown_.size());
  benchmark::ClobberMemory();
}

WindowKernel::WindowKernel() : page_(640 * 480, 0) {}

// Row and column count from 1, so (6, 9) starts at pixel x 64, y 80. Nothing is clipped; the text
// must fit the page.
void WindowKernel::Print(int row, int column, const char* text) {
  for (int cell = column - 1; *text != '\0'; ++text, ++cell) {
    const auto glyph = GlyphRows(CellFont::k8x16, static_cast<std::uint8_t>(*text));
    std::uint8_t* pixel = page_.data() + (row - 1) * 16 * 640 + cell * 8;
    for (int glyphRow = 0; glyphRow < 16; ++glyphRow, pixel += 640) {
      const std::uint8_t bits = glyph[static_cast<std::size_t>(glyphRow)];
      for (int bit = 0; bit < 8; ++bit) pixel[bit] = (bits & (0x80 >> bit)) ? 15 : 0;
    }
  }
}

void WindowKernel::Circle(int centreX, int centreY, std::uint8_t colour) {
  const auto plot = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < 640 && y < 480) page_.data()[y * 640 + x] = colour;
  };
  int x = 10;
  int y = 0;
  // Midpoint circle of radius 10: the first octant visits (10,0) to (10,3), (9,4), (9,5), (8,6)
  // and (7,7), and each point is mirrored into the other octants.
  int error = 1 - 10;
  while (x >= y) {
    for (const int sx : {-1, 1}) {
      for (const int sy : {-1, 1}) {
        plot(centreX + sx * x, centreY + sy * y);
        plot(centreX + sx * y, centreY + sy * x);
      }
    }
    ++y;
    if (error < 0) {
      error += 2 * y + 1;
    } else {
      --x;
      error += 2 * (y - x) + 1;
    }
  }
}

void WindowKernel::Downward() {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", 12, 34, 56);
  Print(6, 9, text);
  // The blank after the number erases the last digit left over when 459 wraps to 96.
  std::snprintf(text, sizeof text, " %d ", posY_);
  Print(7, 9, text);
  std::snprintf(text, sizeof text, " %d ", posX_);
  Print(8, 9, text);
  posY_ = posY_ >= 459 ? 96 : posY_ + 1;
  posX_ = posY_ - 29;
  colour_ = colour_ == 15 ? 1 : colour_ + 1;
  Circle(posX_, 260, static_cast<std::uint8_t>(colour_));
  Circle(320, posY_, static_cast<std::uint8_t>(colour_));
  benchmark::ClobberMemory();
}

void WindowKernel::Upward() {
  posY_ = posY_ <= 96 ? 459 : posY_ - 1;
  colour_ = colour_ == 15 ? 1 : colour_ + 1;
  for (int y = 245; y <= 275; ++y) std::memset(page_.data() + y * 640 + 442, 0, 9);
  Circle(320, posY_, static_cast<std::uint8_t>(colour_));
  benchmark::ClobberMemory();
}

}  // namespace velmo::bench
