// The recorder of the native builds: a RecordingHost around the host.
#include "recording/recording.h"

#include <utility>

#include "machine/clock.h"
#include "recording/host.h"

namespace velmo {

std::unique_ptr<Host> WithRecording(std::unique_ptr<Host> host, const Settings& settings) {
  if (!settings.recordPath) return host;
  return std::make_unique<RecordingHost>(std::move(host), *settings.recordPath);
}

void TimeRecordingByMachineClock(Host& host, const MachineClock& clock) {
  auto* recorder = dynamic_cast<RecordingHost*>(&host);
  if (recorder != nullptr && !clock.PaceSpeed().paced) recorder->TimeByMachineClock(clock);
}

}  // namespace velmo
