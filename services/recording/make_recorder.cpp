// The recorder of the native builds.
#include "recording/make_recorder.h"

#include "recording/picture_recorder.h"

namespace velmo {

std::unique_ptr<PictureObserver> MakeRecorder(const Settings& settings) {
  if (!settings.recordPath) return nullptr;
  return std::make_unique<PictureRecorder>(*settings.recordPath);
}

}  // namespace velmo
