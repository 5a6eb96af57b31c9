// Writing the window host's screenshots.
#include "hosts/window/screenshot.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <new>

#include "display/visible_picture.h"
#include "files/replacement.h"
#include "snapshot/png_encoder.h"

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

namespace {

// Writes the picture as `path` unless a file has that name; false when one has (it is kept).
bool SaveAsNew(const VisiblePicture& picture, const std::string& path) {
  ReplacementFile file(path);
  std::FILE* stream = file.Stream();
  errno = 0;
  if (stream != nullptr && !EncodeIndexedPng(stream, picture.Image(), picture.Palette())) {
    file.NoteFailure(errno != 0 ? errno : EIO);
  }
  try {
    file.CommitAsNew();
  } catch (const FileWriteError& error) {
    if (error.Error() == EEXIST) return false;
    throw;
  }
  return true;
}

}  // namespace

// The next free number is taken again when another file took the name in the meantime.
std::string SaveScreenshot(const VisiblePicture& picture, const std::string& programName) {
  constexpr int kAttempts = 100;
  try {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      const std::string path = NextScreenshotPath(".", programName);
      if (SaveAsNew(picture, path)) return path;
    }
    throw FileWriteError(EEXIST);
  } catch (const FileWriteError& error) {
    std::fprintf(stderr, "%s: screenshot not saved: %s\n", programName.c_str(), error.what());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: screenshot not saved: out of memory\n", programName.c_str());
  }
  return "";
}

}  // namespace velmo
