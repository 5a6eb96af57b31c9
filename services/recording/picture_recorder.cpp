// Deciding which pictures become frames of the recording, and when.
#include "recording/picture_recorder.h"

#include <algorithm>
#include <utility>

namespace velmo {

PictureRecorder::PictureRecorder(std::string path) : recorder_(std::move(path)) {}

// A picture is recorded at the first look at it that comes kShortestFrame or more after the last
// frame; until then it waits, and a newer picture replaces it.
void PictureRecorder::Shown(const VisiblePicture& picture, Timestamp at) {
  if (finished_) return;
  if (!started_) {
    started_ = true;
    start_ = at;
  }
  if (viewer_.Look(picture).Any()) pending_ = true;
  if (!pending_) return;
  const Timestamp now = at - start_;
  if (recorder_.Started() && now - lastFrame_ < kShortestFrame) return;
  if (recorder_.Record(picture.Image(), picture.Palette(), now)) lastFrame_ = now;
  pending_ = false;
}

void PictureRecorder::Finish(const VisiblePicture& picture, Timestamp at) {
  if (finished_) return;
  finished_ = true;
  const Timestamp end = started_ ? at - start_ : Timestamp{0};
  // The last picture the program showed, even when it came too soon after the frame before: it
  // is what stays on the screen at the end (an error ending's message, say).
  if (pending_) recorder_.Record(picture.Image(), picture.Palette(), std::max(end, lastFrame_ + kShortestFrame));
  recorder_.Finish(std::max(end, lastFrame_));
}

}  // namespace velmo
