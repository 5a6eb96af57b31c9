// The unpaced cost of each program's pass, measured on the real program in the same run as the
// limit kernel doing the same memory work, and the pass's emulated cost at the reference pace.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <vector>

#include "in_process_programs.h"
#include "limit_kernels.h"

namespace velmo::bench {
namespace {

using Seconds = std::chrono::duration<double>;

// The reads between which the passes measured run: `passes` of them from read `from` to `to`.
struct Interval {
  long from = 0;
  long to = 0;
  long passes = 0;
};

struct PassPlan {
  Program program = Program::kVelmo1;
  std::vector<Interval> intervals;
  long lastRead = 0;
};

// velmo1 reads twice per step: a step runs between the second read of one pass and the first of
// the next.
PassPlan MarqueeSteps(long steps) { return {Program::kVelmo1, {{1, 1 + 2 * steps, steps}}, 2 + 2 * steps}; }

// velmo2 reads once per frame; whole cycles of 15 frames.
PassPlan BannerFrames(long cycles) { return {Program::kVelmo2, {{1, 1 + 15 * cycles, 15 * cycles}}, 2 + 15 * cycles}; }

// velmo3 reads once per drawing pass: in cycle c the downward passes read at 728c + 1..364, the
// upward ones at 728c + 365..728; the passes that switch phase read nothing.
PassPlan WindowPasses(bool downward, long cycles) {
  PassPlan plan{Program::kVelmo3, {}, 728 * cycles + 1};
  for (long c = 0; c < cycles; ++c) {
    const long first = 728 * c + (downward ? 1 : 365);
    plan.intervals.push_back({first, first + 363, 363});
  }
  return plan;
}

// The whole cycle of velmo3, switching passes included: its average drawing pass.
PassPlan WindowCycle() { return {Program::kVelmo3, {{1, 729, 728}}, 730}; }

void MeasurePasses(benchmark::State& state, const PassPlan& plan, const std::function<void(long)>& kernel) {
  std::vector<long> marks;
  long passes = 0;
  for (const Interval& interval : plan.intervals) {
    marks.push_back(interval.from);
    marks.push_back(interval.to);
    passes += interval.passes;
  }
  double programSeconds = 0;
  double kernelSeconds = 0;
  EmulatedDuration emulated{0};
  for (auto _ : state) {
    const std::vector<ReadMark> seen = RunToRead(plan.program, plan.lastRead, marks);
    double runSeconds = 0;
    for (std::size_t i = 0; i + 1 < seen.size(); i += 2) {
      runSeconds += Seconds(seen[i + 1].realTime - seen[i].realTime).count();
      emulated += seen[i + 1].emulatedTime - seen[i].emulatedTime;
    }
    const auto kernelStart = std::chrono::steady_clock::now();
    kernel(passes);
    const double kernelRunSeconds = Seconds(std::chrono::steady_clock::now() - kernelStart).count();
    kernelSeconds += kernelRunSeconds;
    programSeconds += runSeconds;
    state.SetIterationTime(runSeconds + kernelRunSeconds);
  }
  const double totalPasses = static_cast<double>(passes) * static_cast<double>(state.iterations());
  state.counters["pass_us"] = programSeconds / totalPasses * 1e6;
  state.counters["kernel_us"] = kernelSeconds / totalPasses * 1e6;
  state.counters["ratio"] = programSeconds / kernelSeconds;
  const double emulatedUs = static_cast<double>(emulated.count()) / 1e3 / totalPasses;
  state.counters["paced_us"] = emulatedUs;
  state.counters["paced_per_s"] = 1e6 / emulatedUs;
}

void Velmo1Step(benchmark::State& state) {
  MarqueeKernel kernel;
  MeasurePasses(state, MarqueeSteps(2000), [&](long passes) {
    for (long i = 0; i < passes; ++i) kernel.Step();
  });
}

void Velmo2Frame(benchmark::State& state) {
  BannerKernel kernel;
  MeasurePasses(state, BannerFrames(10), [&](long passes) {
    for (long i = 0; i < passes; ++i) kernel.Frame();
  });
  state.counters["max"] = 2.0;
}

void Velmo3Pass(benchmark::State& state, bool downward) {
  WindowKernel kernel;
  MeasurePasses(state, WindowPasses(downward, 10), [&](long passes) {
    for (long i = 0; i < passes; ++i) downward ? kernel.Downward() : kernel.Upward();
  });
  state.counters["max"] = 3.0;
}

void Velmo3DownwardPass(benchmark::State& state) { Velmo3Pass(state, true); }
void Velmo3UpwardPass(benchmark::State& state) { Velmo3Pass(state, false); }

void Velmo3AveragePass(benchmark::State& state) {
  WindowKernel kernel;
  MeasurePasses(state, WindowCycle(), [&](long passes) {
    for (long i = 0; i < passes; ++i) i < passes / 2 ? kernel.Downward() : kernel.Upward();
  });
}

BENCHMARK(Velmo1Step)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Velmo2Frame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Velmo3DownwardPass)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Velmo3UpwardPass)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Velmo3AveragePass)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmo::bench
