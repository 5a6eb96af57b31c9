// Deciding which pictures of the visible page become frames of the recording, and when.
#include "recording/host.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "display/display.h"
#include "errors.h"
#include "machine/clock.h"

namespace velmo {

RecordingHost::RecordingHost(std::unique_ptr<Host> shown, std::string path)
    : shown_(std::move(shown)), recorder_(std::move(path)) {}

GifRecorder::Timestamp RecordingHost::Elapsed() const {
  if (machineClock_ != nullptr) return machineClock_->Elapsed() - emulatedStart_;
  return std::chrono::duration_cast<GifRecorder::Timestamp>(shown_->Now() - realStart_);
}

void RecordingHost::Show(const Display& display) {
  shown_->Show(display);
  Look(display);
}

bool RecordingHost::WaitForKey(const Display& display) {
  Look(display);
  return shown_->WaitForKey(display);
}

// A picture is recorded at the first look at it that comes kShortestFrame or more after the last
// frame; until then it waits, and a newer picture replaces it. The headless host shows nothing,
// so its looks are the keyboard reads, where a host that shows the screen would show it.
void RecordingHost::Look(const Display& display) {
  if (closed_) return;
  if (!started_) {
    started_ = true;
    if (machineClock_ != nullptr) {
      emulatedStart_ = machineClock_->Elapsed();
    } else {
      realStart_ = shown_->Now();
    }
  }
  palette_ = display.Palette();
  if (tracker_.Update(display)) pending_ = true;
  if (!pending_) return;
  const GifRecorder::Timestamp now = Elapsed();
  if (recorder_.Started() && now - lastFrame_ < kShortestFrame) return;
  if (recorder_.Record(tracker_.Picture(), palette_, now)) lastFrame_ = now;
  pending_ = false;
}

void RecordingHost::Close() {
  if (closed_) return;
  closed_ = true;
  shown_->Close();
  const GifRecorder::Timestamp end = started_ ? Elapsed() : GifRecorder::Timestamp{0};
  try {
    // The last picture the program showed, even when it came too soon after the frame before:
    // it is what stays on the screen at the end (an error ending's message, say).
    if (pending_) {
      const GifRecorder::Timestamp at = std::max<GifRecorder::Timestamp>(end, lastFrame_ + kShortestFrame);
      recorder_.Record(tracker_.Picture(), palette_, at);
    }
    recorder_.Finish(std::max(end, lastFrame_));
  } catch (const SettingError&) {
    if (std::uncaught_exceptions() == 0) throw;  // else the ending already under way goes on
  }
}

}  // namespace velmo
