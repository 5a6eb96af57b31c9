// The recorder's seam in the browser's build: a recording is refused.
#include "recording/make_recorder.h"

#include "errors.h"

namespace velmo {

std::unique_ptr<PictureObserver> MakeRecorder(const Settings& settings) {
  if (settings.recordPath) {
    throw SettingError("VELMO_RECORD", "recordings are not available in the browser: it has no folder to write them to");
  }
  return nullptr;
}

}  // namespace velmo
