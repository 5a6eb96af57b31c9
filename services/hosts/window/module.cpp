// The window host's module: its two entry points, the only symbols it exports, and the calls
// into the program that loaded it, which stand in for the services' own in the module.
#include <cstdlib>
#include <type_traits>

#include "hosts/window/host.h"
#include "hosts/window_module.h"
#include "machine/end_request.h"
#include "machine/machine.h"

#define VELMO_EXPORT __attribute__((visibility("default")))

namespace velmo {
namespace {

WindowModuleCalls programCalls;

}  // namespace

// The window host's code calls these as the services'; in the module they are the program's.
void SleepUntilEndOr(std::chrono::steady_clock::time_point wakeUp) { programCalls.sleepUntilEndOr(wakeUp); }

bool EndWasRequested() { return programCalls.endWasRequested(); }

int EndRequestDescriptor() { return programCalls.endRequestDescriptor(); }

void RequestEndForLostDevice() { programCalls.requestEndForLostDevice(); }

void EndRunWithoutHost() {
  programCalls.endRunWithoutHost();
  std::abort();  // it never returns; this only tells the compiler so
}

}  // namespace velmo

extern "C" VELMO_EXPORT const char* VelmoWindowModuleStamp() { return VELMO_WINDOW_MODULE_STAMP; }

extern "C" VELMO_EXPORT velmo::Host* VelmoCreateWindowHost(const velmo::WindowModuleCalls& calls,
                                                            const velmo::Settings& settings,
                                                            const std::vector<std::string>& drivers, std::string& why) {
  velmo::programCalls = calls;
  std::unique_ptr<velmo::WindowHost> host = velmo::WindowHost::Create(why, velmo::RenderPath::kMeasure, drivers);
  if (host) host->UseWindowSettings(settings);
  return host.release();
}

// The types must agree with what the programs look the entry points up as.
static_assert(std::is_same_v<decltype(&VelmoWindowModuleStamp), velmo::WindowModuleStamp>);
static_assert(std::is_same_v<decltype(&VelmoCreateWindowHost), velmo::CreateWindowHost>);
