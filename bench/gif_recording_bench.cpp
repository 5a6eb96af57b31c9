// The recordings from outside: each program run headless with fixed keys and clock and recorded.
// GifSize: the file's bytes per emulated minute, against the same file as ImageMagick optimises it
// (`convert FILE -layers Optimize`; skipped with a message where there is no convert). GifCpu: the
// recorder's CPU per frame, the CPU of a run recording less that of the same run not recording,
// over the frames, median of 5 interleaved pairs; with VELMO_BENCH_BEFORE=<another build's bin/>
// the same for that build's programs beside it, and the ratio after / before.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "in_process_programs.h"
#include "process_runs.h"

extern char** environ;

namespace velmo::bench {
namespace {

struct RecordingPlan {
  Program program = Program::kVelmo1;
  long lastRead = 0;
};

// The runs whose files are compared: velmo1's marquee round once (78 steps), velmo2's banner over
// 200 frames, velmo3's circles down and up once (728 passes).
RecordingPlan SizePlan(Program program) {
  switch (program) {
    case Program::kVelmo1: return {program, 157};
    case Program::kVelmo2: return {program, 200};
    case Program::kVelmo3: break;
  }
  return {program, 729};
}

// Longer runs for the CPU, a thousand frames or more each.
RecordingPlan CpuPlan(Program program) {
  switch (program) {
    case Program::kVelmo1: return {program, 1201};
    case Program::kVelmo2: return {program, 1200};
    case Program::kVelmo3: break;
  }
  return {program, 3000};
}

struct GifFacts {
  std::uintmax_t bytes = 0;
  long frames = 0;
  long hundredths = 0;  // the delays together: the emulated time the recording plays
};

// Walks the blocks of a GIF: the frames and their delays.
GifFacts ReadFacts(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<unsigned char> d{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  GifFacts facts;
  facts.bytes = d.size();
  if (d.size() < 13) throw std::runtime_error(path + " is no GIF");
  std::size_t at = 13;
  if ((d[10] & 0x80) != 0) at += 3U * (2U << (d[10] & 7));
  const auto skipSubBlocks = [&] {
    while (at < d.size() && d[at] != 0) at += d[at] + 1U;
    ++at;
  };
  while (at < d.size() && d[at] != 0x3B) {
    if (d[at] == 0x21) {
      if (d[at + 1] == 0xF9) facts.hundredths += d[at + 4] | d[at + 5] << 8;
      at += 2;
      skipSubBlocks();
    } else if (d[at] == 0x2C) {
      const unsigned flags = d[at + 9];
      at += 10;
      if ((flags & 0x80) != 0) at += 3U * (2U << (flags & 7));
      ++at;  // the code size
      skipSubBlocks();
      ++facts.frames;
    } else {
      throw std::runtime_error(path + ": unknown block");
    }
  }
  return facts;
}

std::map<std::string, std::string> RecordingSettings(const RecordingPlan& plan, bool record) {
  std::map<std::string, std::string> settings{{"VELMO_SPEED", "max"},
                                              {"VELMO_CLOCK", "12:00:00.00"},
                                              {"VELMO_KEYS", std::to_string(plan.lastRead) + ":" + EndingKey(plan.program)}};
  if (record) settings.emplace("VELMO_RECORD", "run.gif");
  return settings;
}

ProcessRun Run(const RecordingPlan& plan, bool record, const std::string& binDirectory = "") {
  const std::string name = ProgramName(plan.program);
  const ProcessRun run = RunHeadlessProcess(name, RecordingSettings(plan, record), RunDirectory(name), binDirectory);
  if (run.exitStatus != 0) throw std::runtime_error(name + " ended with status " + std::to_string(run.exitStatus));
  return run;
}

// ImageMagick's convert, where there is one: on the PATH, or in /usr/local/bin.
std::string FindConvert() {
  std::vector<std::string> places{"/usr/local/bin"};
  const char* path = std::getenv("PATH");
  for (std::string rest = path != nullptr ? path : ""; !rest.empty();) {
    const std::size_t colon = rest.find(':');
    places.push_back(rest.substr(0, colon));
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
  }
  for (const std::string& place : places) {
    const std::string candidate = place + "/convert";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// `convert in -layers Optimize out`; false when it did not end well.
bool Optimise(const std::string& convert, const std::string& in, const std::string& out) {
  std::vector<std::string> arguments{convert, in, "-layers", "Optimize", out};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, convert.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void GifSize(benchmark::State& state, Program program) {
  const RecordingPlan plan = SizePlan(program);
  const std::string directory = RunDirectory(ProgramName(program));
  GifFacts facts;
  for (auto _ : state) {
    const ProcessRun run = Run(plan, true);
    state.SetIterationTime(run.wallSeconds);
    facts = ReadFacts(directory + "/run.gif");
  }
  const double minutes = static_cast<double>(facts.hundredths) / 6000;
  state.counters["frames"] = static_cast<double>(facts.frames);
  state.counters["kb"] = static_cast<double>(facts.bytes) / 1000;
  state.counters["mb_per_emulated_min"] = static_cast<double>(facts.bytes) / 1e6 / minutes;
  const std::string convert = FindConvert();
  if (convert.empty()) {
    state.SkipWithError("no ImageMagick convert here: the ratio to its -layers Optimize is not measured");
    return;
  }
  const std::string optimised = directory + "/optimised.gif";
  if (!Optimise(convert, directory + "/run.gif", optimised)) {
    state.SkipWithError((convert + " -layers Optimize failed").c_str());
    return;
  }
  const std::uintmax_t optimisedBytes = std::filesystem::file_size(optimised);
  state.counters["optimised_kb"] = static_cast<double>(optimisedBytes) / 1000;
  state.counters["ratio"] = static_cast<double>(facts.bytes) / static_cast<double>(optimisedBytes);
  state.counters["max"] = 1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The recorder's CPU per frame for the programs in `binDirectory` ("": this build's).
double CpuPerFrameUs(const RecordingPlan& plan, const std::string& binDirectory) {
  std::vector<double> perFrame;
  for (int pair = 0; pair < 5; ++pair) {
    const ProcessRun recorded = Run(plan, true, binDirectory);
    const GifFacts facts = ReadFacts(RunDirectory(ProgramName(plan.program)) + "/run.gif");
    const ProcessRun plain = Run(plan, false, binDirectory);
    perFrame.push_back((recorded.cpuSeconds - plain.cpuSeconds) * 1e6 / static_cast<double>(facts.frames));
  }
  return Median(perFrame);
}

void GifCpu(benchmark::State& state, Program program) {
  const RecordingPlan plan = CpuPlan(program);
  double after = 0;
  for (auto _ : state) {
    after = CpuPerFrameUs(plan, "");
    state.SetIterationTime(after / 1e6);
  }
  state.counters["us_per_frame"] = after;
  const char* before = std::getenv("VELMO_BENCH_BEFORE");
  if (before == nullptr) return;
  const double beforeUs = CpuPerFrameUs(plan, before);
  state.counters["before_us_per_frame"] = beforeUs;
  state.counters["ratio"] = after / beforeUs;
  state.counters["max"] = 0.5;
}

BENCHMARK_CAPTURE(GifSize, velmo1, Program::kVelmo1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GifSize, velmo2, Program::kVelmo2)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GifSize, velmo3, Program::kVelmo3)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GifCpu, velmo1, Program::kVelmo1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GifCpu, velmo2, Program::kVelmo2)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GifCpu, velmo3, Program::kVelmo3)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmo::bench
