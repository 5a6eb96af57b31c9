// Running the font tool from outside, as its user would: its status and what it printed.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_support.h"

namespace velmo::testing {

struct ToolRun {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string output;
  std::string errors;
};

// Runs build/bin/velmo-font with `arguments` in `directory`.
inline ToolRun RunFontTool(const std::vector<std::string>& arguments, const std::string& directory) {
  const std::string outputPath = directory + "/.tool-stdout", errorPath = directory + "/.tool-stderr";
  const std::string binary = std::string(VELMO_BIN_DIR) + "/velmo-font";
  std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(directory.c_str()) != 0 || std::freopen(outputPath.c_str(), "w", stdout) == nullptr ||
        std::freopen(errorPath.c_str(), "w", stderr) == nullptr) {
      std::_Exit(126);
    }
    ::execv(binary.c_str(), argv.data());
    std::_Exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ToolRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.output = ReadFile(outputPath);
  run.errors = ReadFile(errorPath);
  std::remove(outputPath.c_str());
  std::remove(errorPath.c_str());
  return run;
}

}  // namespace velmo::testing
