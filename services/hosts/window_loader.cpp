// The window module, loaded with dlopen from a path fixed by the build: the program's folder and
// the relative path from its bin folder to its library folder, or the installed library folder.
#include "hosts/window_loader.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "hosts/window_module.h"
#include "machine/end_request.h"
#include "machine/machine.h"
#include "quoting.h"

// Sanitizer builds: the leak checker's suppressions for what the window's display libraries keep
// for the life of the process, naming exactly those libraries so that leaks in our own code are
// still reported. They are the program's, where the checker looks them up (a module's would not
// be seen), and in this file because every program that can load the window links it.
#if VELMO_SANITIZE
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libX11.so\n"
         "leak:libXi.so\n"
         "leak:libXcursor.so\n"
         "leak:libXrandr.so\n"
         "leak:libxcb.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:libGLX.so\n"
         "leak:libGL.so\n"
         "leak:libEGL_mesa.so\n"
         "leak:swrast_dri.so\n"
         "leak:libLLVM\n"
         "leak:libwayland-client.so\n";
}

// The counts of what they suppressed would follow the program's own last line on standard error.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace velmo {
namespace {

// The folder of the running program, as the kernel knows it (links resolved); "" when /proc is
// not there.
std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  const std::string program(path, static_cast<std::size_t>(length));
  const std::size_t slash = program.rfind('/');
  return slash == std::string::npos ? "" : program.substr(0, slash);
}

// A function the module exports; nullptr when it has none of that name. Copied, not cast:
// ISO C++ has no cast from an object pointer to a function pointer.
template <typename Function>
Function Symbol(void* module, const char* name) {
  void* address = ::dlsym(module, name);
  Function function = nullptr;
  static_assert(sizeof function == sizeof address);
  std::memcpy(&function, &address, sizeof function);
  return function;
}

bool IsFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The handle of the loaded module, kept for the life of the process: the hosts it makes run its
// code until the very end, and SDL keeps its own libraries loaded as well.
void* LoadModule(const std::string& path, std::string& why) {
  static void* loaded = nullptr;
  if (loaded != nullptr) return loaded;
  ::dlerror();
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* error = ::dlerror();
    why = error != nullptr ? Quoted(error) : "cannot be loaded";
    return nullptr;
  }
  const auto stamp = Symbol<WindowModuleStamp>(module, kWindowModuleStampSymbol);
  if (stamp == nullptr || std::string(stamp()) != VELMO_WINDOW_MODULE_STAMP) {
    why = Quoted(path) + " belongs to another build of velmo";
    ::dlclose(module);
    return nullptr;
  }
  loaded = module;
  return loaded;
}

}  // namespace

std::vector<std::string> WindowModulePaths() {
  std::vector<std::string> paths;
  const std::string folder = ProgramFolder();
  if (!folder.empty()) {
    paths.push_back(std::filesystem::path(folder + "/" + VELMO_WINDOW_MODULE_FROM_BIN).lexically_normal().string());
  }
  if (paths.empty() || paths.front() != VELMO_WINDOW_MODULE_INSTALLED) paths.emplace_back(VELMO_WINDOW_MODULE_INSTALLED);
  return paths;
}

WindowHostResult LoadWindowHost(const Settings& settings, const std::vector<std::string>& drivers) {
  WindowHostResult result;
  std::string path;
  for (const std::string& candidate : WindowModulePaths()) {
    if (IsFile(candidate)) {
      path = candidate;
      break;
    }
  }
  if (path.empty()) {
    result.unavailable = WindowUnavailable::kNotInstalled;
    result.why = "the window host is not installed (no " + Quoted(WindowModulePaths().front()) +
                 "; it comes with the velmo-window package)";
    return result;
  }
  void* module = LoadModule(path, result.why);
  const auto create = module != nullptr ? Symbol<CreateWindowHost>(module, kCreateWindowHostSymbol) : nullptr;
  if (create == nullptr) {
    result.unavailable = WindowUnavailable::kCannotLoad;
    if (result.why.empty()) result.why = Quoted(path) + " has no window host";
    result.why = "the window host cannot be loaded: " + result.why;
    return result;
  }
  static const WindowModuleCalls calls{SleepUntilEndOr, EndWasRequested, EndRequestDescriptor, RequestEndForLostDevice,
                                       [] { EndRunWithoutHost(); }};
  result.host.reset(create(calls, settings, drivers, result.why));
  if (!result.host) result.unavailable = WindowUnavailable::kNoDisplay;
  return result;
}

}  // namespace velmo
