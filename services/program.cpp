// Program entry and the mapping of endings onto exit statuses.
#include "program.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "errors.h"
#include "files/target_check.h"
#include "machine/end_request.h"
#include "machine/machine.h"
#include "memory_reserve.h"
#include "process_start.h"
#include "recording/make_recorder.h"
#include "screen.h"
#include "quoting.h"

namespace velmo {
namespace {

constexpr int kSettingErrorStatus = 2;

void ReportSettingError(const char* programName, const SettingError& error) {
  std::fprintf(stderr, "%s: %s\n", programName, error.what());
}

void ReportOutOfMemory(const char* programName) { std::fprintf(stderr, "%s: %s\n", programName, message::kOutOfMemory); }

void CheckTarget(const char* setting, const std::string& path, std::vector<SettingError>& failures) {
  if (const int error = TryTarget(path); error != 0) {
    failures.emplace_back(setting, "cannot write " + Quoted(path) + ": " + std::strerror(error));
  }
}

// Every snapshot, the recording and the key log are tried before the display is touched: one that could never
// be written ends the run before it starts, not after it, each such target with its own line.
std::vector<SettingError> UnwritableTargets(const Settings& settings) {
  std::vector<SettingError> failures;
  for (const SnapshotRequest& request : settings.snapshots) CheckTarget("VELMO_SNAP", request.path, failures);
  if (settings.recordPath) CheckTarget("VELMO_RECORD", *settings.recordPath, failures);
  if (settings.keyLogPath) CheckTarget("VELMO_KEYLOG", *settings.keyLogPath, failures);
  return failures;
}

int RunWithSettings(const char* programName, void (*mainRoutine)(), const HostFactory& makeHost,
                    const EnvironmentLookup& environment) {
  try {
    Settings settings = ReadSettings(environment);
    if (const std::vector<SettingError> unwritable = UnwritableTargets(settings); !unwritable.empty()) {
      for (const SettingError& error : unwritable) ReportSettingError(programName, error);
      return kSettingErrorStatus;
    }
    std::unique_ptr<Host> host = makeHost(settings);
    if (!settings.speed) settings.speed = DefaultSpeed(*host);
    Machine machine(programName, std::move(host), settings);
    // Made once the host is open (its target was tried above), so that a display lost while the
    // window opens, which ends the process from inside the display library, leaves no file.
    if (std::unique_ptr<PictureObserver> recorder = MakeRecorder(settings)) machine.Observe(std::move(recorder));
    MachineBinding binding(machine);
    try {
      return RunOnMachine(machine, mainRoutine);
    } catch (const SettingError& error) {  // a host that refused in the middle of an ending
      machine.HostDevice().Close();
      ReportSettingError(programName, error);
      return kSettingErrorStatus;
    } catch (const std::bad_alloc&) {  // even the error ending found no memory
      machine.HostDevice().Close();
      ReportOutOfMemory(programName);
      return 1;
    }
  } catch (const SettingError& error) {
    ReportSettingError(programName, error);
    return kSettingErrorStatus;
  } catch (const std::bad_alloc&) {  // before the display is up
    ReportOutOfMemory(programName);
    return kSettingErrorStatus;
  }
}

}  // namespace

Speed DefaultSpeed(const Host& host) { return host.ShowsPictures() ? Speed::Times(1) : Speed::Unpaced(); }

int RunOnMachine(Machine& machine, void (*mainRoutine)()) {
  try {
    try {
      mainRoutine();
      EndProgram();
    } catch (const ProgramError& error) {
      machine.ErrorEnding(error.what());
    } catch (const std::bad_alloc&) {
      ReleaseMemoryReserve();
      machine.ErrorEnding(message::kOutOfMemory);
    } catch (const SettingError& error) {  // a host that cannot go on (a way of drawing refused)
      machine.EndForFailure(error.what());
    }
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return 0;  // not reached: both EndProgram and the error ending unwind with ProgramExit
}

// The ending signals are caught from the first moment and for the whole run, and a signal that
// asked for the end is taken only once the machine and its host are gone.
int RunProgram(const char* programName, void (*mainRoutine)(), const HostFactory& makeHost,
               const EnvironmentLookup& environment) {
  PrepareProcess();
  EndingSignals endingSignals;
  if (!ReserveMemoryForEndings()) {
    ReportOutOfMemory(programName);
    return kSettingErrorStatus;
  }
  const int status = RunWithSettings(programName, mainRoutine, makeHost, environment);
  endingSignals.TakeRequestedSignal();
  return status;
}

}  // namespace velmo
