// The window programs against their floor, side by side under the same display server: a
// minimal SDL2 program that opens a window of the same size and presents through the same
// surface path (bench/floors/window_floor.cpp). Each is started from outside with a preloaded
// probe that notes its first present; then, with both running, their resident memory, threads
// and shared objects are read from /proc, and whether a software OpenGL rasteriser is mapped.
// Median of three interleaved pairs. Needs a display server (bench/run starts xvfb-run).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "process_runs.h"

// Times how soon a window program and a bare floor program show their first frame, and compares
// their memory, threads and libraries once both are past start-up. RunWindow handles one process
// from spawn to reaping, so program and floor take turns and never run at once. RunPairs strings
// these runs into pairs and keeps the result per program for the life of the process. WindowStart
// and WindowMemory both draw on that store, so whichever asks first pays for the runs and the
// other reports on the same ones.
extern char** environ;

namespace velmo::bench {
namespace {

// Odd, so that Median lands on a true middle run.
constexpr int kPairs = 3;
constexpr auto kFirstPresentDeadline = std::chrono::seconds(30);
constexpr auto kSettle = std::chrono::milliseconds(700);  // running, past its start-up

long long MonotonicNs() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// One process's figures; firstPresentMs stays 0 until the probe has reported, and RunWindow uses
// that as its sign of failure.
struct WindowRun {
  double firstPresentMs = 0;
  int width = 0;
  int height = 0;
  long rssKib = 0;
  int threads = 0;
  int sharedObjects = 0;
  bool softwareGl = false;
};

// Matches the field name with its colon at the start of a line, then lets atol skip the blanks and
// stop at the unit: "VmRSS:   5120 kB" gives 5120. A missing field or an unreadable file gives 0.
long StatusField(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return 0;
}

// The shared objects mapped, and whether one of them is a software OpenGL rasteriser.
void ReadMaps(pid_t pid, WindowRun& run) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  // A library is usually mapped in several segments, one line each; the set keeps each path once,
  // so four lines of one library count as one object. The preloaded probe is counted too, for
  // program and floor alike.
  std::set<std::string> objects;
  for (std::string line; std::getline(maps, line);) {
    const auto slash = line.find('/');
    if (slash == std::string::npos || line.find(".so", slash) == std::string::npos) continue;
    objects.insert(line.substr(slash));
  }
  run.sharedObjects = static_cast<int>(objects.size());
  for (const std::string& object : objects) {
    // Only the file name is tested, so a directory's name cannot match. libGL must begin the name;
    // the other patterns may stand anywhere in it.
    const std::string name = object.substr(object.rfind('/') + 1);
    if (name.find("swrast") != std::string::npos || name.find("libLLVM") != std::string::npos ||
        name.find("libGL") == 0 || name.find("libgallium") != std::string::npos) {
      run.softwareGl = true;
    }
  }
}

// Starts `arguments` with the probe preloaded, waits for its first present, lets it run, reads
// its figures and ends it with SIGTERM.
WindowRun RunWindow(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                    const std::string& directory) {
  const std::string probeFile = directory + "/first-present";
  // Program and floor share this directory and file name, so a file left by the previous run would
  // be read as this one's first present.
  std::filesystem::remove(probeFile);
  std::vector<std::string> environment = extraEnvironment;
  environment.push_back(std::string("LD_PRELOAD=") + VELMO_FLOORS_DIR + "/libvelmo_present_probe.so");
  environment.push_back("VELMO_PRESENT_PROBE=" + probeFile);
  // The inherited variables go last: a lookup that takes the first match, as glibc's getenv does,
  // then finds the values set here even when the caller has its own LD_PRELOAD.
  for (char** variable = environ; *variable != nullptr; ++variable) environment.emplace_back(*variable);
  // These pointers borrow from the strings in arguments and environment, so neither vector may
  // change between here and the spawn.
  std::vector<char*> argv, envp;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  const std::filesystem::path before = std::filesystem::current_path();
  // The child inherits the working directory at the spawn, so it is switched just around that call
  // and put back before the result is checked.
  std::filesystem::current_path(directory);
  // Taken before the spawn, so process creation and library loading count. The probe's first
  // number must be nanoseconds of the same monotonic clock for the subtraction below to hold.
  const long long start = MonotonicNs();
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data());
  std::filesystem::current_path(before);
  if (spawned != 0) throw std::runtime_error("cannot start " + arguments[0]);
  WindowRun run;
  const auto deadline = std::chrono::steady_clock::now() + kFirstPresentDeadline;
  std::ifstream probe;
  while (std::chrono::steady_clock::now() < deadline) {
    probe.open(probeFile);
    long long presentNs = 0;
    // Succeeds only when the time, width and height can all be read; until then the file is opened
    // afresh about every millisecond.
    if (probe >> presentNs >> run.width >> run.height) {
      run.firstPresentMs = static_cast<double>(presentNs - start) * 1e-6;
      break;
    }
    probe.close();
    probe.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Read while the child is still alive, since its /proc entries do not outlast it.
  if (run.firstPresentMs > 0) {
    std::this_thread::sleep_for(kSettle);
    run.rssKib = StatusField(child, "VmRSS");
    run.threads = static_cast<int>(StatusField(child, "Threads"));
    ReadMaps(child, run);
  }
  ::kill(child, SIGTERM);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Thrown only after the child has been ended and reaped, so a failed run leaves no process
  // behind.
  if (run.firstPresentMs <= 0) throw std::runtime_error(arguments[0] + " presented nothing within the deadline");
  return run;
}

template <typename Field>
double Median(const std::vector<WindowRun>& runs, Field field) {
  std::vector<double> values;
  for (const WindowRun& run : runs) values.push_back(static_cast<double>(field(run)));
  std::sort(values.begin(), values.end());
  // With three values this is index 1, the middle one; an even count would give the upper of the
  // two middle values. The list must not be empty. For a yes/no field it acts as a majority vote.
  return values[values.size() / 2];
}

struct Pairs {
  std::vector<WindowRun> program;
  std::vector<WindowRun> floor;
};

// Interleaved: the program, then the floor at the program's window size.
const Pairs& RunPairs(const std::string& program) {
  // An entry is stored only once all its pairs have succeeded, so after an exception the next call
  // measures again. References to map elements stay valid as other programs are added.
  static std::map<std::string, Pairs> measured;
  auto found = measured.find(program);
  if (found != measured.end()) return found->second;
  Pairs pairs;
  const std::string directory = RunDirectory(program);
  for (int i = 0; i < kPairs; ++i) {
    pairs.program.push_back(RunWindow({std::string(VELMO_BIN_DIR) + "/" + program}, {"VELMO_HOST=window"}, directory));
    const WindowRun& shown = pairs.program.back();
    pairs.floor.push_back(RunWindow({std::string(VELMO_FLOORS_DIR) + "/velmo-window-floor", std::to_string(shown.width),
                                     std::to_string(shown.height)},
                                    {}, directory));
  }
  return measured.emplace(program, std::move(pairs)).first->second;
}

void WindowStart(benchmark::State& state, const std::string& program) {
  for (auto _ : state) {
    const Pairs& pairs = RunPairs(program);
    // The manual time is in seconds, hence the factor from milliseconds.
    state.SetIterationTime(Median(pairs.program, [](const WindowRun& r) { return r.firstPresentMs; }) * 1e-3);
  }
  const Pairs& pairs = RunPairs(program);
  const double shown = Median(pairs.program, [](const WindowRun& r) { return r.firstPresentMs; });
  const double floor = Median(pairs.floor, [](const WindowRun& r) { return r.firstPresentMs; });
  state.counters["first_present_ms"] = shown;
  state.counters["floor_ms"] = floor;
  state.counters["window_width"] = Median(pairs.program, [](const WindowRun& r) { return r.width; });
  // A ratio of the two medians, not a median of per-pair ratios: 90 ms over 75 ms gives 1.2, under
  // the limit of 1.5.
  state.counters["ratio"] = shown / floor;
  state.counters["max"] = 1.5;
}

void WindowMemory(benchmark::State& state, const std::string& program) {
  // Time is not the figure here, so each iteration reports a nominal second.
  for (auto _ : state) state.SetIterationTime(1);
  const Pairs& pairs = RunPairs(program);
  const double rss = Median(pairs.program, [](const WindowRun& r) { return r.rssKib; });
  const double floor = Median(pairs.floor, [](const WindowRun& r) { return r.rssKib; });
  state.counters["rss_kib"] = rss;
  state.counters["floor_kib"] = floor;
  state.counters["threads"] = Median(pairs.program, [](const WindowRun& r) { return r.threads; });
  state.counters["floor_threads"] = Median(pairs.floor, [](const WindowRun& r) { return r.threads; });
  state.counters["objects"] = Median(pairs.program, [](const WindowRun& r) { return r.sharedObjects; });
  state.counters["floor_objects"] = Median(pairs.floor, [](const WindowRun& r) { return r.sharedObjects; });
  state.counters["software_gl"] = Median(pairs.program, [](const WindowRun& r) { return r.softwareGl ? 1 : 0; });
  state.counters["ratio"] = rss / floor;
  state.counters["max"] = 2;
}

void Once(benchmark::internal::Benchmark* figure) {
  // One iteration is enough, as further ones would only read the stored runs again. UseManualTime
  // makes the library take the times passed to SetIterationTime.
  figure->Iterations(1)->Repetitions(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(WindowStart, velmo1, std::string("velmo1"))->Apply(Once);
BENCHMARK_CAPTURE(WindowStart, velmo2, std::string("velmo2"))->Apply(Once);
BENCHMARK_CAPTURE(WindowStart, velmo3, std::string("velmo3"))->Apply(Once);
BENCHMARK_CAPTURE(WindowMemory, velmo1, std::string("velmo1"))->Apply(Once);
BENCHMARK_CAPTURE(WindowMemory, velmo2, std::string("velmo2"))->Apply(Once);
BENCHMARK_CAPTURE(WindowMemory, velmo3, std::string("velmo3"))->Apply(Once);

}  // namespace
}  // namespace velmo::bench
