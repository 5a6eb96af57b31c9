// Frame bookkeeping of a recording: stretching, differences, times on the screen, the file.
#include "recording/gif_recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "errors.h"

namespace velmo {
namespace {

constexpr const char* kRecordSetting = "VELMO_RECORD";
// Viewers play delays under two hundredths of a second far slower than asked.
constexpr long kShortestDelayHundredths = 2;

// Rounds to the nearest hundredth: 16,666,667 ns gives 2. Points in time are rounded rather than
// durations, so rounding errors do not add up over a long recording.
long Hundredths(GifRecorder::Timestamp time) {
  constexpr long long kNanosecondsPerHundredth = 10'000'000;
  return static_cast<long>((time.count() + kNanosecondsPerHundredth / 2) / kNanosecondsPerHundredth);
}

}  // namespace

// Frames go to the .partial file, and `path_` itself is touched only by the rename in Finish.
GifRecorder::GifRecorder(std::string path) : path_(std::move(path)), temporaryPath_(path_ + ".partial") {
  try {
    stream_.emplace(temporaryPath_);
  } catch (const GifWriteError& error) {
    throw SettingError(kRecordSetting, "cannot write '" + path_ + "': " + error.what());
  }
}

// After a completed Finish the stream is gone and this does nothing; a recording never finished is
// discarded here.
GifRecorder::~GifRecorder() { Abandon(); }

void GifRecorder::Abandon() {
  if (!stream_) return;
  stream_.reset();
  std::remove(temporaryPath_.c_str());
}

// Never returns, so callers need no path for going on after it.
void GifRecorder::Fail(const std::string& reason) {
  Abandon();
  throw SettingError(kRecordSetting, "cannot write '" + path_ + "': " + reason);
}

// A frame's delay is known only when the next one differs, so the newest frame is held and the one
// before it written. Returns false when the stream is gone or the stretched picture has not
// changed; the held frame then simply stays up longer.
bool GifRecorder::Record(const IndexedImage& page, const std::array<Rgb, 16>& palette, Timestamp at) {
  if (!stream_) return false;
  IndexedImage frame = StretchToFrame(page);
  std::optional<FramePatch> patch;
  long start = Hundredths(at);
  try {
    if (!onScreen_) {
      stream_->Begin(kFrameWidth, kFrameHeight, palette);
      patch = WholeFrame(frame);
    } else {
      patch = DiffFrames(*onScreen_, frame);
      if (!patch) return false;
      // The new frame starts where the held one really ended, which may be later than `at`.
      start = WriteHeld(at);
    }
  } catch (const GifWriteError& error) {
    Fail(error.what());
  }
  // Set together with `onScreen_`, which is why WriteHeld may use `held_` whenever `onScreen_` is
  // set.
  held_ = HeldFrame{std::move(*patch), start};
  onScreen_ = std::move(frame);
  return true;
}

long GifRecorder::WriteHeld(Timestamp until) {
  // A frame started at 100 and replaced at 101 still lasts until 102; the next one starts there,
  // so the stretch is taken out of its time.
  const long end = std::max(Hundredths(until), held_->startHundredths + kShortestDelayHundredths);
  stream_->PutFrame(held_->patch, static_cast<int>(end - held_->startHundredths));
  return end;
}

void GifRecorder::Finish(Timestamp at) {
  if (!stream_) return;
  try {
    if (!onScreen_) {
      // Nothing was ever shown; a GIF needs a frame, so it holds the blank screen.
      const IndexedImage blank{kFrameWidth, kFrameHeight, std::vector<std::uint8_t>(kFrameWidth * kFrameHeight, 0)};
      // Fills `held_` with the same time `at`, so the WriteHeld below gives the blank frame the
      // shortest delay.
      Record(blank, kStandardPalette, at);
    }
    WriteHeld(at);
    held_.reset();
    stream_->Close();
  } catch (const GifWriteError& error) {
    Fail(error.what());
  }
  // From here on Abandon and a second Finish return at once, so a failed rename has to remove the
  // temporary file itself.
  stream_.reset();
  if (std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
    std::remove(temporaryPath_.c_str());
    throw SettingError(kRecordSetting, "cannot write '" + path_ + "': " + std::strerror(errno));
  }
}

}  // namespace velmo
