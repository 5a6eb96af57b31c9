// The window host's module: its two entry points, the only symbols it exports.
#include "hosts/window/host.h"
#include "hosts/window_module.h"

#include <type_traits>

#define VELMO_EXPORT __attribute__((visibility("default")))

extern "C" VELMO_EXPORT const char* VelmoWindowModuleStamp() { return VELMO_WINDOW_MODULE_STAMP; }

extern "C" VELMO_EXPORT velmo::Host* VelmoCreateWindowHost(const velmo::Settings& settings,
                                                            const std::vector<std::string>& drivers, std::string& why) {
  std::unique_ptr<velmo::WindowHost> host = velmo::WindowHost::Create(why, velmo::RenderPath::kMeasure, drivers);
  if (host) host->UseWindowSettings(settings);
  return host.release();
}

// The types must agree with what the programs look the entry points up as.
static_assert(std::is_same_v<decltype(&VelmoWindowModuleStamp), velmo::WindowModuleStamp>);
static_assert(std::is_same_v<decltype(&VelmoCreateWindowHost), velmo::CreateWindowHost>);
