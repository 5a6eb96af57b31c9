// GIF's LZW compression of one frame's pixels, with a string table that finds each next code in
// one look-up per pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmo {

class LzwEncoder {
 public:
  static constexpr int kLargestCodeSize = 4;  // the 16 colours

  LzwEncoder();  // the string table, made once: encoding allocates nothing

  // The most bytes Encode writes for `count` pixels.
  static std::size_t BoundBytes(std::size_t count);
  // Writes the codes for `count` pixels, each below 1 << codeSize (GIF's minimum code size, 2 to
  // kLargestCodeSize), to `out` (room for BoundBytes): least significant bit first, from a clear
  // code to the end code, not yet cut into sub-blocks. Returns the bytes written.
  std::size_t Encode(const std::uint8_t* pixels, std::size_t count, int codeSize, std::uint8_t* out);

 private:
  // The code of the longest string the table knows from `at` on, and its length.
  struct Match {
    int code = 0;
    std::size_t length = 0;
  };
  [[nodiscard]] Match LongestFrom(const std::uint8_t* pixels, std::size_t count, std::size_t at) const;
  void Reset(int codeSize);
  // The string of `prefix` and `pixel`, numbered next as the decoder numbers it.
  void AddString(int prefix, int pixel);

  std::vector<std::uint16_t> children_;  // code and pixel: the longer string's code, 0 for none
  std::vector<std::uint32_t> filled_;    // the entries of children_ set since the last reset
  int codeSize_ = kLargestCodeSize;
  int nextCode_ = 0;
};

}  // namespace velmo
