// A GPU's device nodes and the names of the software rasterisers.
#include "hosts/window/graphics_device.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>
#include <string_view>

namespace velmo {
namespace {

struct FolderCloser {
  // unique_ptr skips its deleter for a null pointer, so a failed opendir never reaches closedir.
  void operator()(DIR* folder) const { ::closedir(folder); }
};

// A folder that cannot be opened counts as holding no node. Names match by prefix: card0 and
// renderD128 count, by-path does not.
bool HasDriNode(const std::string& driFolder) {
  std::unique_ptr<DIR, FolderCloser> folder(::opendir(driFolder.c_str()));
  if (!folder) return false;
  while (const dirent* entry = ::readdir(folder.get())) {
    const std::string_view name = entry->d_name;
    if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
  }
  return false;
}

}  // namespace

bool GraphicsDeviceFound(const std::string& deviceFolder, const char* alwaysSoftware) {
  // Unset, empty and exactly "0" let the search go on; any other value, even "false", answers no
  // before a folder is read.
  if (alwaysSoftware != nullptr && alwaysSoftware[0] != '\0' && std::strcmp(alwaysSoftware, "0") != 0) return false;
  return HasDriNode(deviceFolder + "/dri") || ::access((deviceFolder + "/nvidiactl").c_str(), F_OK) == 0;
}

bool NamesSoftwareRasteriser(const std::string& renderer) {
  std::string lower = renderer;
  // tolower is undefined for negative values, hence the unsigned char parameter.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  constexpr std::array<std::string_view, 4> kSoftware{"llvmpipe", "softpipe", "swrast", "software"};
  // Matches anywhere in the lowercased text, so new entries in the list must be lowercase.
  return std::any_of(kSoftware.begin(), kSoftware.end(), [&lower](std::string_view name) { return lower.find(name) != std::string::npos; });
}

}  // namespace velmo
