// Program entry and the mapping of endings onto exit statuses.
#include "program.h"

#include <cstdio>
#include <new>
#include <utility>

#include "errors.h"
#include "machine/machine.h"
#include "memory_reserve.h"
#include "process_start.h"
#include "recording/recording.h"
#include "screen.h"

namespace velmo {
namespace {

constexpr int kSettingErrorStatus = 2;

void ReportSettingError(const char* programName, const SettingError& error) {
  std::fprintf(stderr, "%s: %s\n", programName, error.what());
}

void ReportOutOfMemory(const char* programName) { std::fprintf(stderr, "%s: %s\n", programName, message::kOutOfMemory); }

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
    }
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return 0;  // not reached: both EndProgram and the error ending unwind with ProgramExit
}

int RunProgram(const char* programName, void (*mainRoutine)(), const HostFactory& makeHost,
               const EnvironmentLookup& environment) {
  PrepareProcess();
  if (!ReserveMemoryForEndings()) {
    ReportOutOfMemory(programName);
    return kSettingErrorStatus;
  }
  try {
    Settings settings = ReadSettings(environment);
    std::unique_ptr<PictureObserver> recorder = MakeRecorder(settings);
    std::unique_ptr<Host> host = makeHost(settings);
    if (!settings.speed) settings.speed = DefaultSpeed(*host);
    Machine machine(programName, std::move(host), settings);
    if (recorder) machine.Observe(std::move(recorder));
    MachineBinding binding(machine);
    try {
      return RunOnMachine(machine, mainRoutine);
    } catch (const SettingError& error) {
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

}  // namespace velmo
