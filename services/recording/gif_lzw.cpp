// The string table is a trie in one flat array: children_[code << codeSize | pixel] is the code of
// that string followed by `pixel` (rows of 2^codeSize, so that fewer bits a pixel keep the table
// smaller in the cache). No longer string has code 0 (the codes below the clear code are the
// single pixels), so 0 there means none.
#include "recording/gif_lzw.h"

#include <algorithm>

namespace velmo {
namespace {

constexpr int kAlphabet = 1 << LzwEncoder::kLargestCodeSize;
constexpr int kLargestCodeBits = 12;
// Decoders hold 4096 codes; like giflib's encoder this one clears the table before it hands out
// the last, so that no decoder ever meets a full table.
constexpr int kCodeLimit = 4095;

int BitLength(unsigned value) {
  int bits = 0;
  for (; value != 0; value >>= 1) ++bits;
  return bits;
}

// Codes packed least significant bit first, as GIF stores them.
class BitWriter {
 public:
  explicit BitWriter(std::uint8_t* out) : out_(out) {}
  void Put(int code, int width) {
    bits_ |= static_cast<std::uint64_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      out_[size_++] = static_cast<std::uint8_t>(bits_);
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  std::size_t Finish() {
    if (count_ > 0) out_[size_++] = static_cast<std::uint8_t>(bits_);
    return size_;
  }

 private:
  std::uint8_t* out_;
  std::size_t size_ = 0;
  std::uint64_t bits_ = 0;
  int count_ = 0;
};

}  // namespace

LzwEncoder::LzwEncoder() : children_(static_cast<std::size_t>(kCodeLimit + 1) * kAlphabet, 0) {
  filled_.reserve(kCodeLimit + 1);
}

std::size_t LzwEncoder::BoundBytes(std::size_t count) {
  // A code per pixel at most, a clear code each time the table fills (after 4,000 codes or more),
  // the first clear code and the end code.
  const std::size_t codes = count + count / 4000 + 3;
  return (codes * kLargestCodeBits + 7) / 8;
}

void LzwEncoder::Reset(int codeSize) {
  for (const std::uint32_t slot : filled_) children_[slot] = 0;
  filled_.clear();
  codeSize_ = codeSize;
  nextCode_ = (1 << codeSize) + 2;
}

void LzwEncoder::AddString(int prefix, int pixel) {
  const auto slot = static_cast<std::uint32_t>(prefix << codeSize_ | pixel);
  children_[slot] = static_cast<std::uint16_t>(nextCode_++);
  filled_.push_back(slot);
}

LzwEncoder::Match LzwEncoder::LongestFrom(const std::uint8_t* pixels, std::size_t count, std::size_t at) const {
  int code = pixels[at];
  std::size_t end = at + 1;
  for (; end < count; ++end) {
    const int child = children_[static_cast<std::size_t>(code << codeSize_ | pixels[end])];
    if (child == 0) break;
    code = child;
  }
  return Match{code, end - at};
}

std::size_t LzwEncoder::Encode(const std::uint8_t* pixels, std::size_t count, int codeSize, std::uint8_t* out) {
  const int clearCode = 1 << codeSize;
  const int endCode = clearCode + 1;
  const int firstCode = clearCode + 2;
  BitWriter writer(out);
  // A decoder widens its codes as its table grows, one string behind the encoder: the width of
  // the next code follows from the codes it has read since the last clear.
  int codesSinceClear = 0;
  const auto width = [&] {
    return std::clamp(BitLength(static_cast<unsigned>(firstCode + codesSinceClear - 1)), codeSize + 1, kLargestCodeBits);
  };
  Reset(codeSize);
  writer.Put(clearCode, width());
  int prefix = -1;  // the string written last, which this one's first pixel extends
  std::size_t at = 0;
  while (at < count) {
    if (prefix >= 0 && nextCode_ == kCodeLimit) {
      writer.Put(clearCode, width());
      Reset(codeSize);
      codesSinceClear = 0;
      prefix = -1;
    }
    // The decoder adds the last string and this one's first pixel before it reads this code,
    // which may be that very string.
    if (prefix >= 0) AddString(prefix, pixels[at]);
    const Match step = LongestFrom(pixels, count, at);
    writer.Put(step.code, width());
    ++codesSinceClear;
    prefix = step.code;
    at += step.length;
  }
  writer.Put(endCode, width());
  return writer.Finish();
}

}  // namespace velmo
