// An animated GIF written frame by frame with giflib: one 16-colour palette, looping for ever,
// each frame a patch painted over the one before with its time on the screen.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/palette.h"
#include "files/replacement.h"
#include "recording/frame_canvas.h"

struct GifFileType;

namespace velmo {

// A write that failed: the system's reason when a write to the file failed, else giflib's.
class GifWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class GifStream {
 public:
  // Writes the GIF into `file`, which must outlive the stream. Throws GifWriteError, or
  // std::bad_alloc when giflib cannot have its memory (as every call here does).
  explicit GifStream(ReplacementFile& file);
  GifStream(const GifStream&) = delete;
  GifStream& operator=(const GifStream&) = delete;
  ~GifStream();  // ends the GIF if Close was not called; errors are then ignored

  // The logical screen and its palette, and the loop; once, before the first frame.
  void Begin(int width, int height, const std::array<Rgb, 16>& palette);
  // One frame shown for `delayHundredths`. GIF counts a frame's delay in hundredths of a second
  // up to 65535; a longer one is continued by frames that change nothing. Allocates nothing once
  // the stream is made.
  void PutFrame(const FramePatch& patch, int delayHundredths);
  // Writes the trailer and lets go of giflib; the file is then complete but not committed.
  void Close();

 private:
  struct Closer {
    void operator()(GifFileType* gif) const;
  };
  void PutImage(const FrameRect& rect, const std::uint8_t* pixels, std::optional<std::uint8_t> transparent,
                int delayHundredths);
  [[noreturn]] void Fail(int gifError) const;
  void Check(int result) const;

  ReplacementFile& file_;
  std::unique_ptr<GifFileType, Closer> gif_;
  std::vector<unsigned char> line_;  // one frame row, which giflib masks in place
};

}  // namespace velmo
