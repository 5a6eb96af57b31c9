// Running the font tool from outside, as its user would: its status and what it printed.
#pragma once

#include <string>
#include <vector>

#include "test_support.h"

namespace velmo::testing {

// Runs build/bin/velmo-font with `arguments` in `directory`.
inline CapturedRun RunFontTool(const std::vector<std::string>& arguments, const std::string& directory) {
  std::vector<std::string> command = {"velmo-font"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunCaptured(command, {}, directory);
}

}  // namespace velmo::testing
