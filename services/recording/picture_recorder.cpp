// Deciding which pictures become frames of the recording, and when.
#include "recording/picture_recorder.h"

#include <algorithm>
#include <utility>

namespace velmo {

PictureRecorder::PictureRecorder(std::string path) : recorder_(std::move(path)) {}

// A picture is recorded at the first refresh that comes kShortestFrame or more after the last
// frame; until then it waits, and a newer picture replaces it. It is stamped with when it came,
// or the shortest frame after the last one if that is later.
void PictureRecorder::Shown(const VisiblePicture& picture, Timestamp at) {
  if (finished_) return;
  if (!started_) {
    started_ = true;
    start_ = at;
  }
  const Timestamp now = at - start_;
  if (viewer_.Look(picture).Any()) {
    pending_ = true;
    changedAt_ = now;
  }
  if (!pending_) return;
  if (recorder_.Started() && now - lastFrame_ < kShortestFrame) return;
  RecordPending(picture);
}

void PictureRecorder::RecordPending(const VisiblePicture& picture) {
  const Timestamp frameAt = recorder_.Started() ? std::max(changedAt_, lastFrame_ + kShortestFrame) : changedAt_;
  if (recorder_.Record(picture.Image(), picture.Palette(), frameAt)) lastFrame_ = frameAt;
  pending_ = false;
}

void PictureRecorder::Finish(const VisiblePicture& picture, Timestamp at) {
  if (finished_) return;
  finished_ = true;
  const Timestamp end = started_ ? at - start_ : Timestamp{0};
  // The last picture, even when it came too soon after the frame before: it is what stays on the
  // screen at the end (an error ending's message, say).
  if (pending_) RecordPending(picture);
  recorder_.Finish(std::max(end, lastFrame_));
}

}  // namespace velmo
