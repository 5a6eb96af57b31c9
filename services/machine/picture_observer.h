// Something besides the host that watches every picture the machine shows: the recorder.
#pragma once

#include <chrono>

namespace velmo {

class VisiblePicture;

class PictureObserver {
 public:
  // When a picture was shown, on the machine clock at every speed: the refresh that showed it,
  // so that what is observed depends on the keys and their reads alone, not on real time.
  using Timestamp = std::chrono::nanoseconds;

  PictureObserver() = default;
  PictureObserver(const PictureObserver&) = delete;
  PictureObserver& operator=(const PictureObserver&) = delete;
  virtual ~PictureObserver() = default;

  // `picture` is on the screen from `at` on. Called at every refresh of the monitor that anyone
  // looks at, and once more at the end with the display as the program left it (unless it set a
  // new mode just before, or never drew).
  virtual void Shown(const VisiblePicture& picture, Timestamp at) = 0;
  // The run ended at `at`; `picture` is the last one shown.
  // May throw SettingError when what was observed cannot be kept.
  virtual void Finish(const VisiblePicture& picture, Timestamp at) = 0;
};

}  // namespace velmo
