// The start-up a user waits for in the terminal or headless: velmo1 from exec to exit when its
// first keyboard read ends it, against the same program linked as it was before the window host
// became a module (SDL2 and its libraries loaded at every start), in interleaved pairs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "process_runs.h"

namespace velmo::bench {
namespace {

constexpr int kPairs = 40;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double StartSeconds(const std::string& program) {
  const ProcessRun run = RunHeadlessProcess(program, {{"VELMO_KEYS", "1:x"}}, RunDirectory(program));
  if (run.exitStatus != 0) throw std::runtime_error(program + " ended with status " + std::to_string(run.exitStatus));
  return run.wallSeconds;
}

void StartUp(benchmark::State& state) {
  std::vector<double> modular;
  std::vector<double> linked;
  for (auto _ : state) {
    for (int pair = 0; pair < kPairs; ++pair) {
      modular.push_back(StartSeconds("velmo1"));
      linked.push_back(StartSeconds("velmo1-window-linked"));
    }
    state.SetIterationTime(Median(modular));
  }
  state.counters["start_ms"] = Median(modular) * 1e3;
  state.counters["window_linked_ms"] = Median(linked) * 1e3;
  state.counters["ratio"] = Median(modular) / Median(linked);
  state.counters["max"] = 0.5;
}

BENCHMARK(StartUp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmo::bench
