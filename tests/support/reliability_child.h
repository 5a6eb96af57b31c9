// Runs a built program headless as a child process from outside: optionally under a
// tool such as valgrind, with a file size limit, or stopped by a signal part-way, its standard
// error kept outside the folder it runs in, so that folder shows only what the program made.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"

namespace velmo::testing {

struct ChildOptions {
  std::string program;                     // velmo1, velmo2 or velmo3 from the build
  std::string workDirectory;
  std::map<std::string, std::string> environment = {};
  std::vector<std::string> runUnder = {};  // a tool and its options, e.g. valgrind
  std::vector<std::string> arguments = {};  // the program's own (the font tool's command)
  std::optional<rlim_t> fileSizeLimit = {};  // RLIMIT_FSIZE; SIGXFSZ keeps its default action
  std::optional<rlim_t> addressSpaceLimit = {};  // RLIMIT_AS, bytes
  // RLIMIT_CPU, seconds: a run that spins ends by SIGXCPU (then SIGKILL a second later) after
  // this much of its own CPU time, however busy the machine is.
  std::optional<rlim_t> cpuSecondsLimit = {};
  std::vector<int> closedStreams = {};      // standard descriptors closed before the program starts
  int signalAfterMs = 0;                    // send `signalNumber` this long after the start
  // With signalAfterMs: first wait (up to 20 s) until the program has made this file in its
  // folder, so that a slow start on a busy machine still gets the signal where it is meant to.
  std::string signalOnceMade = {};
  int signalNumber = SIGTERM;
  int killAfterMs = 0;                      // a run still going then is killed (SIGKILL)
};

struct ChildRun {
  int waitStatus = 0;
  std::string standardError;
  std::chrono::steady_clock::duration signalToEnd{};  // from the signal sent to the program's end
  [[nodiscard]] bool Exited(int status) const { return WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == status; }
  [[nodiscard]] std::string Describe() const {
    const std::string how = WIFEXITED(waitStatus) ? "exit " + std::to_string(WEXITSTATUS(waitStatus))
                                                  : "signal " + std::to_string(WTERMSIG(waitStatus));
    return how + ", stderr: " + standardError;
  }
};

[[noreturn]] inline void ExecChild(const ChildOptions& options, const std::string& errorPath) {
  if (::chdir(options.workDirectory.c_str()) != 0) std::_Exit(126);
  const int input = ::open("/dev/null", O_RDONLY);
  const int output = ::open("/dev/null", O_WRONLY);
  const int errors = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (input < 0 || output < 0 || errors < 0) std::_Exit(126);
  ::dup2(input, 0);
  ::dup2(output, 1);
  ::dup2(errors, 2);
  for (const int opened : {input, output, errors}) {
    if (opened > 2) ::close(opened);
  }
  const struct rlimit noCore {0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  if (options.fileSizeLimit) {
    ::signal(SIGXFSZ, SIG_DFL);  // the program must see to it itself
    const struct rlimit size {*options.fileSizeLimit, *options.fileSizeLimit};
    ::setrlimit(RLIMIT_FSIZE, &size);
  }
  if (options.cpuSecondsLimit) {
    const struct rlimit cpu {*options.cpuSecondsLimit, *options.cpuSecondsLimit + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
  }
  for (const int stream : options.closedStreams) ::close(stream);
  ::setenv("VELMO_HOST", "headless", 1);
  for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
  std::vector<std::string> words = options.runUnder;
  words.push_back(std::string(VELMO_BIN_DIR) + "/" + options.program);
  words.insert(words.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> arguments;
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  if (options.addressSpaceLimit) {  // last, so that the preparations above are not limited
    const struct rlimit space {*options.addressSpaceLimit, *options.addressSpaceLimit};
    ::setrlimit(RLIMIT_AS, &space);
  }
  ::execvp(arguments[0], arguments.data());
  std::_Exit(127);
}

inline ChildRun RunChild(const ChildOptions& options) {
  const std::string errorPath = options.workDirectory + ".stderr";  // beside the folder, not in it
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) ExecChild(options, errorPath);
  if (options.signalAfterMs > 0) {
    if (!options.signalOnceMade.empty()) {
      const std::string made = options.workDirectory + "/" + options.signalOnceMade;
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      const auto stillRunning = [child] {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
      };
      while (!std::filesystem::exists(made) && std::chrono::steady_clock::now() < giveUp && stillRunning()) {
        ::usleep(2000);
      }
    }
    ::usleep(static_cast<useconds_t>(options.signalAfterMs) * 1000);
    ::kill(child, options.signalNumber);
  }
  const auto signalled = std::chrono::steady_clock::now();
  ChildRun run;
  if (options.killAfterMs > 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.killAfterMs);
    while (::waitpid(child, &run.waitStatus, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) ::kill(child, SIGKILL);
      ::usleep(2000);
    }
  } else {
    ::waitpid(child, &run.waitStatus, 0);
  }
  run.signalToEnd = std::chrono::steady_clock::now() - signalled;
  run.standardError = ReadFile(errorPath);
  std::remove(errorPath.c_str());
  return run;
}

// The names in a folder.
inline std::set<std::string> FolderListing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

}  // namespace velmo::testing
