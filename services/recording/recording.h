// Recording what the host shows (VELMO_RECORD), as the program's entry sets it up: the host
// wrapped in a recorder, which then learns the machine clock.
#pragma once

#include <memory>

#include "hosts/host.h"
#include "settings.h"

namespace velmo {

class MachineClock;

// `host` wrapped in a GIF recorder when `settings` ask for a recording, else `host` itself.
// Throws SettingError naming VELMO_RECORD when the recording cannot be written, or when this
// build has no recorder.
std::unique_ptr<Host> WithRecording(std::unique_ptr<Host> host, const Settings& settings);

// When `host` records and the run is not paced, its frames are timed by `clock` (the emulated
// time a picture stayed on the screen); a paced run keeps real time, what the user saw.
void TimeRecordingByMachineClock(Host& host, const MachineClock& clock);

}  // namespace velmo
