// An animated GIF written frame by frame with giflib: one 16-colour palette, looping for ever,
// each frame a patch painted over the one before with its time on the screen.
#pragma once

#include <array>
#include <memory>
#include <stdexcept>
#include <string>

#include "display/palette.h"
#include "recording/frame_canvas.h"

struct GifFileType;

namespace velmo {

// A write that failed: the reason in giflib's words.
class GifWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class GifStream {
 public:
  // Creates (or truncates) the file at `path`; throws GifWriteError when it cannot.
  explicit GifStream(const std::string& path);
  GifStream(const GifStream&) = delete;
  GifStream& operator=(const GifStream&) = delete;
  ~GifStream();  // closes the file if Close was not called; errors are then ignored

  // The logical screen and its palette, and the loop; once, before the first frame.
  void Begin(int width, int height, const std::array<Rgb, 16>& palette);
  // One frame shown for `delayHundredths` (GIF counts hundredths of a second, up to 65535).
  void PutFrame(const FramePatch& patch, int delayHundredths);
  // Writes the trailer and closes the file.
  void Close();

 private:
  struct Closer {
    void operator()(GifFileType* gif) const;
  };
  void Check(int result) const;

  std::unique_ptr<GifFileType, Closer> gif_;
};

}  // namespace velmo
