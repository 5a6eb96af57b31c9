// Frame bookkeeping of a recording: stretching, differences, times on the screen, the file.
#include "recording/gif_recording_file.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "errors.h"
#include "quoting.h"

namespace velmo {
namespace {

constexpr const char* kRecordSetting = "VELMO_RECORD";
// Viewers play delays under two hundredths of a second far slower than asked.
constexpr long kShortestDelayHundredths = 2;

long Hundredths(GifRecordingFile::Timestamp time) {
  constexpr long long kNanosecondsPerHundredth = 10'000'000;
  return static_cast<long>((time.count() + kNanosecondsPerHundredth / 2) / kNanosecondsPerHundredth);
}

}  // namespace

GifRecordingFile::GifRecordingFile(std::string path) : path_(std::move(path)) {
  try {
    file_.emplace(path_);
    stream_.emplace(*file_);
  } catch (const std::runtime_error& error) {  // FileWriteError or GifWriteError
    Abandon();
    throw SettingError(kRecordSetting, "cannot write " + Quoted(path_) + ": " + error.what());
  } catch (...) {
    Abandon();
    throw;
  }
}

GifRecordingFile::~GifRecordingFile() { Abandon(); }

void GifRecordingFile::Abandon() {
  stream_.reset();
  file_.reset();  // removes the temporary file
}

void GifRecordingFile::Fail(const std::string& reason) {
  Abandon();
  throw SettingError(kRecordSetting, "cannot write " + Quoted(path_) + ": " + reason);
}

template <typename Write>
void GifRecordingFile::Written(Write write) {
  try {
    write();
  } catch (const GifWriteError& error) {
    Fail(error.what());
  } catch (const FileWriteError& error) {
    Fail(error.what());
  } catch (...) {
    Abandon();
    throw;
  }
}

bool GifRecordingFile::Record(const IndexedImage& page, const std::array<Rgb, 16>& palette, Timestamp at) {
  if (!stream_) return false;
  IndexedImage frame = StretchToFrame(page);
  std::optional<FramePatch> patch = onScreen_ ? DiffFrames(*onScreen_, frame) : WholeFrame(frame);
  if (!patch) return false;
  long start = Hundredths(at);
  Written([&] {
    if (onScreen_) {
      start = WriteHeld(at);
    } else {
      stream_->Begin(kFrameWidth, kFrameHeight, palette);
    }
  });
  held_ = HeldFrame{std::move(*patch), start};
  onScreen_ = std::move(frame);
  return true;
}

long GifRecordingFile::WriteHeld(Timestamp until) {
  const long end = std::max(Hundredths(until), held_->startHundredths + kShortestDelayHundredths);
  stream_->PutFrame(held_->patch, static_cast<int>(end - held_->startHundredths));
  return end;
}

void GifRecordingFile::Finish(Timestamp at) {
  if (!stream_) return;
  if (!onScreen_) {
    // Nothing was ever shown; a GIF needs a frame, so it holds the blank screen.
    const IndexedImage blank{kFrameWidth, kFrameHeight, std::vector<std::uint8_t>(kFrameWidth * kFrameHeight, 0)};
    Record(blank, kStandardPalette, at);
  }
  if (!held_) return;
  Written([&] {
    WriteHeld(at);
    stream_->Close();
    stream_.reset();
    file_->Commit();
  });
  held_.reset();
  file_.reset();
}

}  // namespace velmo
