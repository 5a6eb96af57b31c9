// The GIF89a blocks of a recording: the header and logical screen with its palette, the loop
// extension, and per frame a graphic control extension, an image descriptor and the image's LZW
// codes cut into sub-blocks of at most 255 bytes.
#include "recording/gif_stream.h"

#include <algorithm>
#include <cstring>

namespace velmo {
namespace {

constexpr int kExtensionIntroducer = 0x21;
constexpr int kGraphicControlLabel = 0xF9;
constexpr int kApplicationLabel = 0xFF;
constexpr int kImageSeparator = 0x2C;
constexpr int kTrailer = 0x3B;
constexpr int kLongestSubBlock = 255;
// Logical screen: a global colour table of 16 entries (size field 3), colour resolution 8 bits.
constexpr int kScreenFlags = 0x80 | (7 << 4) | 3;
constexpr int kRestorePreviousCode = 3;
constexpr int kDoNotDisposeCode = 1;
// Graphic control extension, descriptor, code size byte, the block terminator: the bytes of an
// image besides its codes and their sub-block lengths.
constexpr std::size_t kImageOverhead = 8 + 10 + 1 + 1;

// Frames are gathered and written this much at a time, not a write for each.
constexpr std::size_t kBatchBytes = 64 * 1024;

std::size_t FrameBound() {
  const std::size_t codes = GifStream::CodesBound();
  return kImageOverhead + codes + codes / kLongestSubBlock + 1;
}

}  // namespace

GifStream::GifStream(ReplacementFile& file) : file_(file) {
  codes_.reserve(LzwEncoder::BoundBytes(1));
  frame_.reserve(kBatchBytes + FrameBound());
}

std::size_t GifStream::CodesBound() {
  return LzwEncoder::BoundBytes(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
}

void GifStream::Compress(const FramePatch& patch, std::vector<std::uint8_t>& codes) {
  codes.resize(LzwEncoder::BoundBytes(patch.pixels.size()));
  codes.resize(encoder_.Encode(patch.pixels.data(), patch.pixels.size(), patch.codeSize, codes.data()));
}

void GifStream::PutWord(int word) {
  PutByte(word & 0xFF);
  PutByte((word >> 8) & 0xFF);
}

void GifStream::Flush() {
  const bool written = file_.Write(frame_.data(), frame_.size());
  frame_.clear();
  if (!written) throw GifWriteError(std::strerror(file_.Failure()));
}

void GifStream::Begin(int width, int height, const std::array<Rgb, 16>& palette) {
  for (const char c : {'G', 'I', 'F', '8', '9', 'a'}) PutByte(c);
  PutWord(width);
  PutWord(height);
  PutByte(kScreenFlags);
  PutByte(0);  // background colour
  PutByte(0);  // no aspect ratio
  for (const Rgb& colour : palette) {
    PutByte(colour.r);
    PutByte(colour.g);
    PutByte(colour.b);
  }
  // The application extension that makes viewers play the frames in a loop for ever.
  PutByte(kExtensionIntroducer);
  PutByte(kApplicationLabel);
  PutByte(11);
  for (const char c : {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'}) PutByte(c);
  PutByte(3);
  PutByte(1);   // sub-block 1: the loop count
  PutWord(0);   // for ever
  PutByte(0);
  Flush();
}

void GifStream::PutFrame(const FramePatch& patch, const std::vector<std::uint8_t>& codes, int delayHundredths,
                         FrameDisposal disposal) {
  long remaining = std::max(delayHundredths, 0);
  const bool continued = remaining > kLongestDelayHundredths;
  PutImage(patch, patch.rect, codes.data(), codes.size(), static_cast<int>(std::min<long>(remaining, kLongestDelayHundredths)),
           continued ? FrameDisposal::kKeep : disposal);
  if (!continued) return;
  // The continuing frames are one pixel that changes nothing: the patch's first pixel painted again.
  const FrameRect first{patch.rect.left, patch.rect.top, 1, 1};
  codes_.resize(LzwEncoder::BoundBytes(1));
  codes_.resize(encoder_.Encode(patch.pixels.data(), 1, patch.codeSize, codes_.data()));
  for (remaining -= kLongestDelayHundredths; remaining > 0; remaining -= kLongestDelayHundredths) {
    PutImage(patch, first, codes_.data(), codes_.size(), static_cast<int>(std::min<long>(remaining, kLongestDelayHundredths)),
             FrameDisposal::kKeep);
  }
}

// `rect` is patch.rect, or its first pixel alone; `codes` its pixels compressed.
void GifStream::PutImage(const FramePatch& patch, const FrameRect& rect, const std::uint8_t* codes, std::size_t size,
                         int delayHundredths, FrameDisposal disposal) {
  const int transparent = patch.transparent ? *patch.transparent : -1;
  const int disposalCode = disposal == FrameDisposal::kRestorePrevious ? kRestorePreviousCode : kDoNotDisposeCode;
  PutByte(kExtensionIntroducer);
  PutByte(kGraphicControlLabel);
  PutByte(4);
  PutByte(disposalCode << 2 | (transparent >= 0 ? 1 : 0));
  PutWord(delayHundredths);
  PutByte(transparent >= 0 ? transparent : 0);
  PutByte(0);

  PutByte(kImageSeparator);
  PutWord(rect.left);
  PutWord(rect.top);
  PutWord(rect.width);
  PutWord(rect.height);
  PutByte(0);  // no local colour table, not interlaced

  PutByte(patch.codeSize);
  for (std::size_t at = 0; at < size; at += kLongestSubBlock) {
    const std::size_t length = std::min<std::size_t>(kLongestSubBlock, size - at);
    PutByte(static_cast<int>(length));
    frame_.insert(frame_.end(), codes + at, codes + at + length);
  }
  PutByte(0);
  if (frame_.size() >= kBatchBytes) Flush();
}

void GifStream::Close() {
  PutByte(kTrailer);
  Flush();
}

}  // namespace velmo
