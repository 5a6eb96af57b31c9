// The recorder: watches each picture the machine shows and keeps each new one once, with the time
// it stayed on the screen, in an animated GIF (VELMO_RECORD).
#pragma once

#include <string>

#include "display/visible_picture.h"
#include "machine/picture_observer.h"
#include "recording/gif_recording_file.h"

namespace velmo {

class PictureRecorder : public PictureObserver {
 public:
  // Frames closer together than this are not told apart: the later picture waits until this
  // much time has passed (50 frames a second, the fastest that GIF viewers play).
  static constexpr std::chrono::milliseconds kShortestFrame{20};

  // Starts the recording at `path`; throws SettingError naming VELMO_RECORD when it cannot.
  explicit PictureRecorder(std::string path);

  void Shown(const VisiblePicture& picture, Timestamp at) override;
  // Completes the recording with the last picture; throws SettingError when the file cannot be
  // completed.
  void Finish(const VisiblePicture& picture, Timestamp at) override;

 private:
  void RecordPending(const VisiblePicture& picture);

  GifRecordingFile recorder_;
  PictureViewer viewer_;
  bool started_ = false;
  bool finished_ = false;
  Timestamp start_{0};      // the time of the first picture: the recording's zero
  Timestamp lastFrame_{0};  // since the start
  bool pending_ = false;    // the picture changed since the last frame recorded
  Timestamp changedAt_{0};  // since the start: when the pending picture came
};

}  // namespace velmo
