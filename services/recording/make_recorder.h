// Recording what the machine shows (VELMO_RECORD), as the program's entry sets it up.
#pragma once

#include <memory>

#include "machine/picture_observer.h"
#include "settings.h"

namespace velmo {

// A recorder when `settings` ask for a recording, else nullptr. Throws SettingError naming
// VELMO_RECORD when the recording cannot be written, or when this build has no recorder.
std::unique_ptr<PictureObserver> MakeRecorder(const Settings& settings);

}  // namespace velmo
