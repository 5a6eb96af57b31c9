// A host that records what the host it wraps shows: each new picture of the visible page once,
// with the time it stayed on the screen, into an animated GIF (VELMO_RECORD).
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <string>

#include "hosts/host.h"
#include "display/palette.h"
#include "recording/gif_recorder.h"
#include "recording/page_tracker.h"

namespace velmo {

class MachineClock;

class RecordingHost : public Host {
 public:
  // Frames closer together than this are not told apart: the later picture waits until this
  // much time has passed (50 frames a second, the fastest that GIF viewers play).
  static constexpr std::chrono::milliseconds kShortestFrame{20};

  // Starts the recording at `path`; throws SettingError naming VELMO_RECORD when it cannot.
  RecordingHost(std::unique_ptr<Host> shown, std::string path);

  // Times the frames by the emulated machine's clock rather than by real time: for a run that is
  // not paced, where real time says nothing about how long a picture stayed on the screen.
  void TimeByMachineClock(const MachineClock& clock) { machineClock_ = &clock; }

  void Open(const std::string& programName) override { shown_->Open(programName); }
  void Show(const Display& display) override;
  void CollectKeys(KeyQueue& queue, long readNumber) override { shown_->CollectKeys(queue, readNumber); }
  bool WaitForKey(const Display& display) override;
  [[nodiscard]] bool CloseRequested() const override { return shown_->CloseRequested(); }
  // Gives the device back, then completes the recording; throws SettingError when the file
  // cannot be completed (unless an exception is already on its way).
  void Close() override;

  [[nodiscard]] long TimeOfDayHundredths() const override { return shown_->TimeOfDayHundredths(); }
  [[nodiscard]] Clock::time_point Now() const override { return shown_->Now(); }
  void SleepUntil(Clock::time_point wakeUp) override { shown_->SleepUntil(wakeUp); }

 private:
  // Looks at the visible page as the wrapped host shows it, and records it when due.
  void Look(const Display& display);
  [[nodiscard]] GifRecorder::Timestamp Elapsed() const;

  std::unique_ptr<Host> shown_;
  GifRecorder recorder_;
  PageTracker tracker_;
  std::array<Rgb, 16> palette_ = kStandardPalette;  // the display's, as last looked at
  const MachineClock* machineClock_ = nullptr;
  bool started_ = false;
  Clock::time_point realStart_{};
  std::chrono::nanoseconds emulatedStart_{0};
  GifRecorder::Timestamp lastFrame_{0};
  bool pending_ = false;  // the page changed since the last frame recorded
  bool closed_ = false;
};

}  // namespace velmo
