// A recording of the screen in the making: frames are stretched to 720x540, reduced to what
// changed and written to a temporary file next to the target, which takes the target's name only
// once the recording is complete, so a run cut off leaves no broken GIF behind.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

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
  [[nodiscard]] bool Started() const { return started_; }

 private:
  // A frame is written once the next one is known: its time on the screen ends then, and what
  // the viewer does with it afterwards is chosen to make the next one smaller.
  // A frame and its pixels compressed.
  struct CompressedFrame {
    FramePatch patch;
    std::vector<std::uint8_t> codes;
  };
  struct HeldFrame {
    CompressedFrame frame;
    long startHundredths = 0;
    bool restorable = false;  // the first frame has nothing beneath it to go back to
  };
  // The rows where a page differs from the page on the screen.
  struct ChangedPageRows {
    int first = 0;  // page rows [first, end)
    int end = 0;
    FrameRows frame;  // the frame rows showing them
  };
  // All rows for a page of another size; none when it is the same.
  [[nodiscard]] ChangedPageRows ChangedRows(const IndexedImage& page) const;
  // Makes next_ paint the new frame, `next`, changed from shown_ in `changed`, and says what the
  // viewer is to do with the held frame before it: keep it, or put back what it was painted on
  // where that leaves less to write.
  FrameDisposal PlanNext(const FrameView& next, const FrameRect& changed, bool mayRestore);
  // When the held frame's time on the screen ends, in hundredths: at `until`, or after the
  // shortest delay if that is later.
  [[nodiscard]] long HeldEnd(Timestamp until) const;
  void WriteHeld(long endHundredths, FrameDisposal disposal);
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
  bool started_ = false;
  IndexedImage page_;     // the page of the frame on the screen, as the program showed it
  IndexedImage shown_;    // the frame on the screen
  IndexedImage beneath_;  // the picture the held frame was painted on
  IndexedImage fresh_;    // a new frame, in the rows where it differs from shown_
  HeldFrame held_;
  CompressedFrame next_;   // the new frame, once planned
  CompressedFrame other_;  // the way of painting it not taken
};

}  // namespace velmo
