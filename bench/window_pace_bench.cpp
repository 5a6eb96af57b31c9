// The window programs at the period pace against their floor, side by side: a minimal SDL2
// program (bench/floors/window_floor.cpp --replay) that presents the same rectangles at the same
// times through the same surface path, in a window of the same size and pixel format. A first
// run of each program, with the present probe preloaded, writes the trace of its presents; then
// in each of five rounds the program and the floor replaying that trace run at once, each with
// an Xvfb of its own and on a core of its own (with its server) of the two this benchmark may
// use, the cores swapped from round to round. Over the same span of wall time, past the start, each
// process's CPU time (the scheduler's, in nanoseconds, every thread) and the program's and the
// floor's wake-ups (voluntary context switches) are read from /proc. Medians of the rounds.
// Run it pinned to two cores under the measurement lock:
//   flock /work/.measure.lock taskset -c 6,7 build/bench/window_pace_bench
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "process_runs.h"

namespace velmo::bench {
namespace {

constexpr int kRounds = 5;
constexpr auto kSettle = std::chrono::seconds(2);
constexpr auto kSpan = std::chrono::seconds(10);
// The floor starts after the program's first present and replays from its own: the trace must
// reach past the end of its span.
constexpr auto kTraceMargin = std::chrono::seconds(4);
constexpr auto kStartDeadline = std::chrono::seconds(30);

long long MonotonicNs() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// The CPUs this benchmark may use; the program's side and the floor's each take one of the first two.
std::vector<int> AllowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    }
  }
  return cpus;
}

// A process of its own, pinned to `cpu`, its output to /dev/null (or `outputFd`).
pid_t SpawnPinned(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
                  int cpu, const std::string& directory, int outputFd = -1) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child > 0) return child;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  ::sched_setaffinity(0, sizeof set, &set);
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, STDIN_FILENO);
  ::dup2(null, STDOUT_FILENO);
  ::dup2(null, STDERR_FILENO);
  if (outputFd >= 0) ::dup2(outputFd, 3);
  if (!directory.empty() && ::chdir(directory.c_str()) != 0) std::_Exit(126);
  for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  std::_Exit(127);
}

void End(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// An Xvfb on `cpu` with a 1280x1024 screen of 24-bit colour; it says on fd 3 which display it took.
struct Server {
  pid_t pid = -1;
  std::string display;
};

Server StartServer(int cpu) {
  int channel[2];
  if (::pipe(channel) != 0) throw std::runtime_error("pipe failed");
  Server server;
  server.pid = SpawnPinned({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {}, cpu, "",
                           channel[1]);
  ::close(channel[1]);
  std::string number;
  char c = 0;
  while (::read(channel[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(channel[0]);
  if (number.empty()) {
    End(server.pid);
    throw std::runtime_error("Xvfb did not start");
  }
  server.display = ":" + number;
  return server;
}

// The sum of a figure over every thread of `pid`, `read` taking one thread's folder.
template <typename Read>
long long OverThreads(pid_t pid, Read read) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  long long total = 0;
  DIR* folder = ::opendir(tasks.c_str());
  if (folder == nullptr) return 0;
  while (const dirent* entry = ::readdir(folder)) {
    if (entry->d_name[0] != '.') total += read(tasks + "/" + entry->d_name);
  }
  ::closedir(folder);
  return total;
}

long long CpuNs(pid_t pid) {
  return OverThreads(pid, [](const std::string& task) {
    std::ifstream schedstat(task + "/schedstat");
    long long ns = 0;
    schedstat >> ns;
    return ns;
  });
}

long long Wakes(pid_t pid) {
  return OverThreads(pid, [](const std::string& task) {
    std::ifstream status(task + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atoll(line.c_str() + 24);
    }
    return 0LL;
  });
}

bool AwaitFile(const std::string& path, pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream file(path);
    std::string line;
    if (std::getline(file, line) && !line.empty()) return true;
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

std::string Probe() { return std::string(VELMO_FLOORS_DIR) + "/libvelmo_present_probe.so"; }

std::map<std::string, std::string> ProgramEnvironment(const Server& server) {
  return {{"DISPLAY", server.display}, {"VELMO_HOST", "window"}, {"VELMO_SPEED", "1"}, {"LD_PRELOAD", Probe()}};
}

// The trace of a program's presents, from its start past the span the rounds measure.
std::string TraceOf(const std::string& program, const std::string& directory, int cpu) {
  const std::string trace = directory + "/presents";
  std::filesystem::remove(trace);
  const Server server = StartServer(cpu);
  std::map<std::string, std::string> environment = ProgramEnvironment(server);
  environment["VELMO_PRESENT_TRACE"] = trace;
  const pid_t run = SpawnPinned({std::string(VELMO_BIN_DIR) + "/" + program}, environment, cpu, directory);
  const bool started = AwaitFile(trace, run);
  if (started) std::this_thread::sleep_for(kSettle + kSpan + kTraceMargin);
  End(run);
  End(server.pid);
  if (!started) throw std::runtime_error(program + " presented nothing in the window");
  return trace;
}

// Presents of the trace from `from` to `to` seconds after its first.
int PresentsBetween(const std::string& trace, double from, double to) {
  std::ifstream file(trace);
  long long first = -1;
  int count = 0;
  for (std::string line; std::getline(file, line);) {
    const long long at = std::atoll(line.c_str());
    if (first < 0) first = at;
    const double seconds = static_cast<double>(at - first) * 1e-9;
    if (seconds >= from && seconds < to) ++count;
  }
  return count;
}

struct Side {
  double processCores = 0;
  double serverCores = 0;
  double wakesPerSecond = 0;
  [[nodiscard]] double Cores() const { return processCores + serverCores; }
};

struct Round {
  Side program;
  Side floor;
};

struct Running {
  Server server;
  pid_t pid = -1;
  long long cpuNs = 0;
  long long serverNs = 0;
  long long wakes = 0;

  void Sample() {
    cpuNs = CpuNs(pid);
    serverNs = CpuNs(server.pid);
    wakes = Wakes(pid);
  }
  [[nodiscard]] Side Since(const Running& before, double seconds) const {
    return {static_cast<double>(cpuNs - before.cpuNs) * 1e-9 / seconds,
            static_cast<double>(serverNs - before.serverNs) * 1e-9 / seconds,
            static_cast<double>(wakes - before.wakes) / seconds};
  }
};

Running StartSide(const std::vector<std::string>& arguments, std::map<std::string, std::string> environment,
                  const std::string& directory, const std::string& probeFile, int cpu) {
  Running side;
  side.server = StartServer(cpu);
  environment["DISPLAY"] = side.server.display;
  environment["VELMO_PRESENT_PROBE"] = probeFile;
  std::filesystem::remove(probeFile);
  side.pid = SpawnPinned(arguments, environment, cpu, directory);
  if (!AwaitFile(probeFile, side.pid)) {
    End(side.pid);
    End(side.server.pid);
    throw std::runtime_error(arguments[0] + " presented nothing in the window");
  }
  return side;
}

Round MeasureRound(const std::string& program, const std::string& directory, const std::string& trace,
                   int programCpu, int floorCpu) {
  Running shown = StartSide({std::string(VELMO_BIN_DIR) + "/" + program}, ProgramEnvironment({}), directory,
                            directory + "/first-present", programCpu);
  Running floor = StartSide({std::string(VELMO_FLOORS_DIR) + "/velmo-window-floor", "--replay", trace},
                            {{"LD_PRELOAD", Probe()}}, directory, directory + "/floor-first-present", floorCpu);
  std::this_thread::sleep_for(kSettle);
  Running shownBefore = shown, floorBefore = floor;
  const long long start = MonotonicNs();
  shownBefore.Sample();
  floorBefore.Sample();
  std::this_thread::sleep_for(kSpan);
  shown.Sample();
  floor.Sample();
  const double seconds = static_cast<double>(MonotonicNs() - start) * 1e-9;
  for (Running* side : {&shown, &floor}) {
    End(side->pid);
    End(side->server.pid);
  }
  return {shown.Since(shownBefore, seconds), floor.Since(floorBefore, seconds)};
}

struct Measured {
  std::vector<Round> rounds;
  double framesPerSecond = 0;
};

const Measured& Measure(const std::string& program) {
  static std::map<std::string, Measured> measured;
  const auto found = measured.find(program);
  if (found != measured.end()) return found->second;
  const std::vector<int> cpus = AllowedCpus();
  if (cpus.empty()) throw std::runtime_error("no CPU allowed");
  const std::string directory = RunDirectory(program);
  const std::string trace = TraceOf(program, directory, cpus.front());
  Measured result;
  const double settle = std::chrono::duration<double>(kSettle).count();
  result.framesPerSecond = PresentsBetween(trace, settle, settle + std::chrono::duration<double>(kSpan).count()) /
                           std::chrono::duration<double>(kSpan).count();
  const int first = cpus.front();
  const int second = cpus.size() > 1 ? cpus[1] : first;
  for (int i = 0; i < kRounds; ++i) {
    const bool swapped = i % 2 == 1;
    result.rounds.push_back(MeasureRound(program, directory, trace, swapped ? second : first, swapped ? first : second));
  }
  return measured.emplace(program, std::move(result)).first->second;
}

template <typename Field>
double Median(const std::vector<Round>& rounds, Field field) {
  std::vector<double> values;
  for (const Round& round : rounds) values.push_back(field(round));
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void WindowPaced(benchmark::State& state, const std::string& program) {
  for (auto _ : state) state.SetIterationTime(1);
  const Measured& measured = Measure(program);
  const std::vector<Round>& rounds = measured.rounds;
  state.counters["program_cores"] = Median(rounds, [](const Round& r) { return r.program.processCores; });
  state.counters["server_cores"] = Median(rounds, [](const Round& r) { return r.program.serverCores; });
  state.counters["floor_cores"] = Median(rounds, [](const Round& r) { return r.floor.processCores; });
  state.counters["floor_server_cores"] = Median(rounds, [](const Round& r) { return r.floor.serverCores; });
  state.counters["wakes_per_s"] = Median(rounds, [](const Round& r) { return r.program.wakesPerSecond; });
  state.counters["floor_wakes_per_s"] = Median(rounds, [](const Round& r) { return r.floor.wakesPerSecond; });
  state.counters["frames_per_s"] = measured.framesPerSecond;
  state.counters["ratio"] = Median(rounds, [](const Round& r) { return r.program.Cores() / r.floor.Cores(); });
  state.counters["max"] = 1.2;
}

void Once(benchmark::internal::Benchmark* figure) {
  figure->Iterations(1)->Repetitions(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(WindowPaced, velmo1, std::string("velmo1"))->Apply(Once);
BENCHMARK_CAPTURE(WindowPaced, velmo2, std::string("velmo2"))->Apply(Once);
BENCHMARK_CAPTURE(WindowPaced, velmo3, std::string("velmo3"))->Apply(Once);

}  // namespace
}  // namespace velmo::bench
