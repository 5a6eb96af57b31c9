// The limit kernels: the memory work of each program's pass done directly on plain byte arrays,
// the floor that the passes through the screen services are measured against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace velmo::bench {

// A 4 KiB aligned byte array, the kernels' page memory.
class AlignedBytes {
 public:
  AlignedBytes(std::size_t size, std::size_t offset);
  [[nodiscard]] std::uint8_t* data() { return block_.get() + offset_; }
  [[nodiscard]] std::size_t size() const { return size_; }

 private:
  struct Delete {
    void operator()(std::uint8_t* bytes) const;
  };
  std::unique_ptr<std::uint8_t[], Delete> block_;
  std::size_t offset_;
  std::size_t size_;
};

// velmo1's step: the title rebuilt one character at a time, an empty counted loop of 1000 on a
// single, the 78 cells stored into an 80x25 page of character and attribute bytes.
class MarqueeKernel {
 public:
  MarqueeKernel();
  void Step();

 private:
  std::string text_;
  AlignedBytes cells_;
};

// velmo2's frame: clear a 640x350 page, 1296 sines rounded, 1296 single-byte stores, copy the
// page onto the shown one.
class BannerKernel {
 public:
  BannerKernel();
  void Frame();

 private:
  AlignedBytes shown_;
  AlignedBytes hidden_;
  std::int16_t bitmap_[81][17] = {};
  int offset_ = -80;
};

// velmo3's passes on a 640x480 page: downward, the time and two numbers formatted and their
// 8x16 glyphs stored, two circles of radius 10; upward, a 9x31 box filled and one circle.
class WindowKernel {
 public:
  WindowKernel();
  void Downward();
  void Upward();

 private:
  void Print(int row, int column, const char* text);
  void Circle(int centreX, int centreY, std::uint8_t colour);
  AlignedBytes page_;
  int posY_ = 95;
  int posX_ = 66;
  int colour_ = 1;
};

}  // namespace velmo::bench
