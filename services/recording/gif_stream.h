// An animated GIF written frame by frame: one 16-colour palette, looping for ever, each frame a
// patch painted over the picture before it with its time on the screen. Frames are put together
// in memory and written to the file some 64 KB at a time, and the rest at the end.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "display/palette.h"
#include "files/replacement.h"
#include "recording/frame_canvas.h"
#include "recording/gif_lzw.h"

namespace velmo {

// A write that failed, with the system's reason.
class GifWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a viewer does with a frame before it paints the next one.
enum class FrameDisposal {
  kKeep,             // the next frame paints over this one
  kRestorePrevious,  // the frame's rectangle goes back to what it showed before this frame
};

class GifStream {
 public:
  // GIF counts a frame's delay in hundredths of a second up to this (11 minutes).
  static constexpr int kLongestDelayHundredths = 0xFFFF;

  // Writes the GIF into `file`, which must outlive the stream. Has all the memory a frame of
  // kFrameWidth x kFrameHeight needs; throws std::bad_alloc when it cannot.
  explicit GifStream(ReplacementFile& file);
  GifStream(const GifStream&) = delete;
  GifStream& operator=(const GifStream&) = delete;

  // The logical screen and its palette, and the loop; once, before the first frame. Throws
  // GifWriteError, as every write here does.
  void Begin(int width, int height, const std::array<Rgb, 16>& palette);
  // The most bytes Compress makes of a frame's pixels: room for them in `codes` means it
  // allocates nothing.
  static std::size_t CodesBound();
  // Compresses `patch`'s pixels into `codes`, for PutFrame.
  void Compress(const FramePatch& patch, std::vector<std::uint8_t>& codes);
  // One frame shown for `delayHundredths`, `codes` its pixels from Compress; a longer stay than
  // GIF can say is continued by frames that change nothing, and then the frame is kept whatever
  // `disposal` says. Allocates nothing.
  void PutFrame(const FramePatch& patch, const std::vector<std::uint8_t>& codes, int delayHundredths,
                FrameDisposal disposal);
  // Writes the trailer; the file is then complete but not committed.
  void Close();

 private:
  void PutImage(const FramePatch& patch, const FrameRect& rect, const std::uint8_t* codes, std::size_t size,
                int delayHundredths, FrameDisposal disposal);
  void PutByte(int byte) { frame_.push_back(static_cast<std::uint8_t>(byte)); }
  void PutWord(int word);
  // Writes the frames put together and empties the buffer.
  void Flush();

  ReplacementFile& file_;
  LzwEncoder encoder_;
  std::vector<std::uint8_t> codes_;  // the codes of a frame's continuing pixel
  std::vector<std::uint8_t> frame_;  // the bytes of the frames not written yet
};

}  // namespace velmo
