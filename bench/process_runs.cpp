// fork, exec and wait4 for the headless runs; forkpty for the terminal runs.
#include "process_runs.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace velmo::bench {
namespace {

using SteadyClock = std::chrono::steady_clock;

double SecondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// Runs in the forked child and never returns: status 126 means the directory could not be entered,
// 127 that the exec failed. The caller's variables are set here with overwrite on, so they win
// over the VELMO_HOST the run functions set beforehand. `_Exit` leaves without running the exit
// handlers inherited from the parent, among them the one that removes the scratch directory.
[[noreturn]] void ExecProgram(const std::string& program, const std::map<std::string, std::string>& environment,
                              const std::string& directory, const std::string& binDirectory = VELMO_BIN_DIR) {
  if (::chdir(directory.c_str()) != 0) std::_Exit(126);
  for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
  const std::string binary = binDirectory + "/" + program;
  ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
  std::_Exit(127);
}

// `wait4` rather than `waitpid` because it also returns the resource usage of this one child.
ProcessRun Reap(pid_t child, SteadyClock::time_point start) {
  int status = 0;
  struct rusage usage {};
  if (::wait4(child, &status, 0, &usage) != child) throw std::runtime_error("wait4 failed");
  ProcessRun run;
  run.wallSeconds = SecondsSince(start);
  // A death by signal is folded into the status as a shell does it: signal 11 gives 139.
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  // Linux gives this figure in KiB already.
  run.peakKib = usage.ru_maxrss;
  return run;
}

}  // namespace

// The benchmark's own temporary directory, removed when the benchmark ends.
class ScratchRoot {
 public:
  // The process id in the name keeps two benchmarks running at once apart. Nothing is created yet;
  // `RunDirectory` makes the directories.
  ScratchRoot()
      : path_(std::filesystem::temp_directory_path() / ("velmo-bench-" + std::to_string(::getpid()))) {}
  ScratchRoot(const ScratchRoot&) = delete;
  ScratchRoot& operator=(const ScratchRoot&) = delete;
  // The overload with an error code is used so that a failed removal does not throw out of the
  // destructor.
  ~ScratchRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string RunDirectory(const std::string& program) {
  // Made on the first call and destroyed at normal exit, so every run of the process shares one
  // root.
  static const ScratchRoot root;
  const std::filesystem::path path = root.Path() / program;
  std::filesystem::create_directories(path);
  const std::filesystem::path font = std::filesystem::path(VELMO_SHARE_DIR) / "velmo.qbf";
  if (program == "velmo3" && std::filesystem::exists(font)) {
    std::filesystem::copy_file(font, path / "velmo.qbf", std::filesystem::copy_options::overwrite_existing);
  }
  return path.string();
}

ProcessRun RunHeadlessProcess(const std::string& program, const std::map<std::string, std::string>& environment,
                              const std::string& directory, const std::string& binDirectory) {
  // Empties the stdio buffers so that the child does not start with a copy of pending output.
  std::fflush(nullptr);
  const SteadyClock::time_point start = SteadyClock::now();
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // The program reads end of file and its output is dropped; stderr stays connected, so its
    // messages still appear.
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::setenv("VELMO_HOST", "headless", 1);
    ExecProgram(program, environment, directory, binDirectory.empty() ? VELMO_BIN_DIR : binDirectory);
  }
  return Reap(child, start);
}

std::size_t TerminalRun::BytesBetween(double fromSeconds, double toSeconds) const {
  std::size_t bytes = 0;
  // The range is half open, so adjoining ranges count a chunk once: one at 2.0 s belongs to 2..3,
  // not to 1..2.
  for (const auto& [at, count] : chunks) {
    if (at >= fromSeconds && at < toSeconds) bytes += count;
  }
  return bytes;
}

TerminalRun RunInTerminal(const std::string& program, const std::map<std::string, std::string>& environment,
                          const std::string& directory, double seconds, const std::string& key) {
  std::fflush(nullptr);
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const SteadyClock::time_point start = SteadyClock::now();
  // The size is handed over at creation, so the program finds 25 rows by 80 columns from its first
  // query.
  const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) throw std::runtime_error("forkpty failed");
  if (child == 0) {
    ::setenv("VELMO_HOST", "terminal", 1);
    ::setenv("TERM", "xterm-256color", 1);
    ExecProgram(program, environment, directory);
  }
  TerminalRun run;
  bool keySent = false;
  char buffer[65536];
  for (;;) {
    if (!keySent && SecondsSince(start) >= seconds) {
      if (::write(master, key.data(), key.size()) != static_cast<ssize_t>(key.size())) break;
      keySent = true;
    }
    struct pollfd output {master, POLLIN, 0};
    // The 5 ms limit brings the loop back to the key check even while the program writes nothing.
    if (::poll(&output, 1, 5) < 0) break;
    // A hang-up goes on to the read as well, so output still waiting is collected before the loop
    // ends.
    if ((output.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) break;  // the program has ended and closed the terminal
    run.chunks.emplace_back(SecondsSince(start), static_cast<std::size_t>(got));
  }
  // Waiting comes after the reading: a child that has filled the terminal's buffer blocks until
  // somebody reads, and would never exit.
  run.process = Reap(child, start);
  ::close(master);
  return run;
}

}  // namespace velmo::bench
