// Something besides the host that watches every picture the machine shows: the recorder.
#pragma once

#include <chrono>

namespace velmo {

class VisiblePicture;

class PictureObserver {
 public:
  // When a picture was shown: real time when the run is paced (what the user saw), the machine
  // clock's time when it runs flat out (how long the picture stayed on the emulated screen).
  using Timestamp = std::chrono::nanoseconds;

  PictureObserver() = default;
  PictureObserver(const PictureObserver&) = delete;
  PictureObserver& operator=(const PictureObserver&) = delete;
  virtual ~PictureObserver() = default;

  // `picture` is on the screen from `at` on. Called wherever a host is shown the picture.
  virtual void Shown(const VisiblePicture& picture, Timestamp at) = 0;
  // The run ended at `at`, after the host was given back; `picture` is the last one shown.
  // May throw SettingError when what was observed cannot be kept.
  virtual void Finish(const VisiblePicture& picture, Timestamp at) = 0;
};

}  // namespace velmo
