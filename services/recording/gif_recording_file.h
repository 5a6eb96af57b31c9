// A recording of the screen in the making: frames are stretched to 720x540, reduced to what
// changed and written to a temporary file next to the target, which takes the target's name only
// once the recording is complete, so a run cut off leaves no broken GIF behind.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "display/page_image.h"
#include "display/palette.h"
#include "recording/frame_canvas.h"
#include "recording/gif_stream.h"

namespace velmo {

class GifRecordingFile {
 public:
  // Time since the start of the recording.
  using Timestamp = std::chrono::nanoseconds;

  // Creates the temporary file; throws SettingError naming VELMO_RECORD when it cannot.
  explicit GifRecordingFile(std::string path);
  GifRecordingFile(const GifRecordingFile&) = delete;
  GifRecordingFile& operator=(const GifRecordingFile&) = delete;
  ~GifRecordingFile();  // an unfinished recording is removed

  // `page` is on the screen from `at` on (never earlier than the frame before). Returns false,
  // recording nothing, when it looks exactly like the frame on the screen. The memory a frame
  // needs is had before anything is written; std::bad_alloc while writing drops the recording.
  bool Record(const IndexedImage& page, const std::array<Rgb, 16>& palette, Timestamp at);
  // The frame on the screen stayed until `at`; the file is completed and renamed. A recording
  // without frames gets one of the blank screen.
  void Finish(Timestamp at);
  // Whether a frame has been recorded yet.
  [[nodiscard]] bool Started() const { return onScreen_.has_value(); }

 private:
  struct HeldFrame {
    FramePatch patch;
    long startHundredths = 0;
  };
  // Writes the held frame as shown until `until` (at least the shortest delay); returns when,
  // in hundredths, the next frame starts.
  long WriteHeld(Timestamp until);
  // Drops the recording and its temporary file.
  void Abandon();
  // Runs `write` on the stream; whatever it throws, the recording is dropped first, since the
  // file may hold half a frame.
  template <typename Write>
  void Written(Write write);
  [[noreturn]] void Fail(const std::string& reason);

  std::string path_;
  std::optional<ReplacementFile> file_;
  std::optional<GifStream> stream_;
  std::optional<IndexedImage> onScreen_;  // the last frame recorded, whole
  std::optional<HeldFrame> held_;         // written once its time on the screen is known
};

}  // namespace velmo
