// Writing the window host's screenshots.
#include "hosts/window/screenshot.h"

#include <sys/stat.h>

#include <cstdio>
#include <stdexcept>

#include "display/visible_picture.h"
#include "snapshot/snapshot.h"

namespace velmo {

std::string NextScreenshotPath(const std::string& folder, const std::string& programName) {
  for (int number = 1;; ++number) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "-%03d.png", number);
    std::string path = folder + "/" + programName + suffix;
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) != 0) return path;
  }
}

std::string SaveScreenshot(const VisiblePicture& picture, const std::string& programName) {
  const std::string path = NextScreenshotPath(".", programName);
  try {
    WriteIndexedPng(path, picture.Image(), picture.Palette());
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "%s: screenshot not saved: %s\n", programName.c_str(), error.what());
    return "";
  }
  return path;
}

}  // namespace velmo
