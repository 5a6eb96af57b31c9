// Screenshots on the user's request: what the window shows as an indexed PNG like the snapshots,
// named after the program with a running number, never overwriting an existing file.
#pragma once

#include <string>

namespace velmo {

class VisiblePicture;

// "<folder>/<program>-001.png", or the first higher number whose file does not exist yet.
std::string NextScreenshotPath(const std::string& folder, const std::string& programName);

// Saves the picture in the current folder. Returns the path written, or "" when the file could
// not be written (the program goes on either way).
std::string SaveScreenshot(const VisiblePicture& picture, const std::string& programName);

}  // namespace velmo
