// The built programs run from outside: their paced rates at speed 1 against the rates the cost
// table gives, the CPU they use meanwhile, the time to their first frame, their peak memory, the
// bytes the terminal host writes per pass, and a whole unpaced run against its limit kernel.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <stdexcept>
#include <string>

#include "in_process_programs.h"
#include "limit_kernels.h"
#include "process_runs.h"

namespace velmo::bench {
namespace {

// Reads between which a paced run is timed, and how many passes lie between them (velmo1 reads
// twice per step). About three seconds at speed 1.
struct PacedPlan {
  Program program = Program::kVelmo1;
  long fromRead = 0;
  long toRead = 0;
  long passes = 0;
};

PacedPlan PlanFor(Program program) {
  switch (program) {
    case Program::kVelmo1:
      return {program, 1, 241, 120};
    case Program::kVelmo2:
      return {program, 1, 31, 30};
    case Program::kVelmo3:
      break;
  }
  return {program, 1, 729, 728};
}

struct PacedResult {
  double measuredPassSeconds = 0;
  double calibratedPassSeconds = 0;
  double cpuSeconds = 0;  // of the longer run
  double wallSeconds = 0;
};

ProcessRun RunUntilRead(Program program, long read, const std::string& speed) {
  const std::string name = ProgramName(program);
  const ProcessRun run = RunHeadlessProcess(
      name, {{"VELMO_SPEED", speed}, {"VELMO_KEYS", std::to_string(read) + ":" + EndingKey(program)}}, RunDirectory(name));
  if (run.exitStatus != 0) throw std::runtime_error(name + " ended with status " + std::to_string(run.exitStatus));
  return run;
}

// One pair of paced runs per program, shared by the rate and the CPU figures.
const PacedResult& Paced(Program program) {
  static std::map<Program, PacedResult> results;
  const auto found = results.find(program);
  if (found != results.end()) return found->second;
  const PacedPlan plan = PlanFor(program);
  const std::vector<ReadMark> marks = RunToRead(program, plan.toRead + 1, {plan.fromRead, plan.toRead});
  const ProcessRun shortRun = RunUntilRead(program, plan.fromRead, "1");
  const ProcessRun longRun = RunUntilRead(program, plan.toRead, "1");
  PacedResult result;
  result.calibratedPassSeconds =
      static_cast<double>((marks[1].emulatedTime - marks[0].emulatedTime).count()) / 1e9 / static_cast<double>(plan.passes);
  result.measuredPassSeconds = (longRun.wallSeconds - shortRun.wallSeconds) / static_cast<double>(plan.passes);
  result.cpuSeconds = longRun.cpuSeconds;
  result.wallSeconds = longRun.wallSeconds;
  return results.emplace(program, result).first->second;
}

void PacedRate(benchmark::State& state, Program program) {
  for (auto _ : state) state.SetIterationTime(Paced(program).measuredPassSeconds);
  const PacedResult& result = Paced(program);
  state.counters["measured_per_s"] = 1 / result.measuredPassSeconds;
  state.counters["calibrated_per_s"] = 1 / result.calibratedPassSeconds;
  state.counters["ratio"] = result.calibratedPassSeconds / result.measuredPassSeconds;
  state.counters["min"] = 0.95;
  state.counters["max"] = 1.05;
}

void PacedCpu(benchmark::State& state, Program program) {
  for (auto _ : state) state.SetIterationTime(Paced(program).measuredPassSeconds);
  const PacedResult& result = Paced(program);
  state.counters["cpu_ms"] = result.cpuSeconds * 1e3;
  state.counters["wall_ms"] = result.wallSeconds * 1e3;
  state.counters["ratio"] = result.cpuSeconds / result.wallSeconds;
  state.counters["max"] = 0.05;
}

// The first frame is shown at the first keyboard read: a run whose key waits there ends right
// after it. Paced, it is the reference PC's start-up; unpaced, the host's own cost.
void FirstFrame(benchmark::State& state, Program program) {
  ProcessRun paced;
  ProcessRun unpaced;
  for (auto _ : state) {
    paced = RunUntilRead(program, 1, "1");
    unpaced = RunUntilRead(program, 1, "max");
    state.SetIterationTime(paced.wallSeconds);
  }
  const std::vector<ReadMark> marks = RunToRead(program, 1, {1});
  const double startupSeconds = static_cast<double>(marks[0].emulatedTime.count()) / 1e9;
  state.counters["paced_ms"] = paced.wallSeconds * 1e3;
  state.counters["reference_pc_ms"] = startupSeconds * 1e3;
  state.counters["unpaced_ms"] = unpaced.wallSeconds * 1e3;
  // Paced, the start-up takes the reference PC's time on top of what the process costs anyway.
  state.counters["ratio"] = paced.wallSeconds / (startupSeconds + unpaced.wallSeconds);
  state.counters["peak_kib"] = static_cast<double>(std::max(paced.peakKib, unpaced.peakKib));
}

// Bytes the terminal host writes per pass while the program runs paced at speed 1, counted over
// a window of two seconds after the first half second.
void TerminalBytes(benchmark::State& state, Program program) {
  constexpr double kFrom = 0.5;
  constexpr double kTo = 2.5;
  TerminalRun run;
  for (auto _ : state) {
    run = RunInTerminal(ProgramName(program), {{"VELMO_SPEED", "1"}}, RunDirectory(ProgramName(program)), kTo + 0.2,
                        EndingKey(program));
    state.SetIterationTime(run.process.wallSeconds);
  }
  const double passesPerSecond = 1 / Paced(program).measuredPassSeconds;
  const double bytesPerPass = static_cast<double>(run.BytesBetween(kFrom, kTo)) / ((kTo - kFrom) * passesPerSecond);
  state.counters["bytes_per_pass"] = bytesPerPass;
  state.counters["ratio"] = bytesPerPass / 80;  // against one row of 80 cells, a byte a cell
  state.counters["exit_status"] = run.process.exitStatus;
}

// velmo2 as a user runs it flat out, the whole process from exec to exit (start-up, 20,000
// frames, the end), against the plainest kernel drawing the same frames in the same run.
void WholeProcess(benchmark::State& state) {
  constexpr long kFrames = 20000;
  BannerKernel kernel;
  double processSeconds = 0;
  double kernelSeconds = 0;
  for (auto _ : state) {
    processSeconds += RunUntilRead(Program::kVelmo2, kFrames, "max").wallSeconds;
    const auto start = std::chrono::steady_clock::now();
    for (long frame = 0; frame < kFrames; ++frame) kernel.Frame();
    kernelSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(processSeconds + kernelSeconds);
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["process_ms"] = processSeconds / runs * 1e3;
  state.counters["kernel_ms"] = kernelSeconds / runs * 1e3;
  state.counters["ratio"] = processSeconds / kernelSeconds;
  state.counters["max"] = 1.3;
}

// Each runs the programs for seconds: once, however the benchmarks are repeated.
void Once(benchmark::internal::Benchmark* figure) {
  figure->Iterations(1)->Repetitions(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(PacedRate, velmo1, Program::kVelmo1)->Apply(Once);
BENCHMARK_CAPTURE(PacedRate, velmo2, Program::kVelmo2)->Apply(Once);
BENCHMARK_CAPTURE(PacedRate, velmo3, Program::kVelmo3)->Apply(Once);
BENCHMARK_CAPTURE(PacedCpu, velmo1, Program::kVelmo1)->Apply(Once);
BENCHMARK_CAPTURE(PacedCpu, velmo2, Program::kVelmo2)->Apply(Once);
BENCHMARK_CAPTURE(PacedCpu, velmo3, Program::kVelmo3)->Apply(Once);
BENCHMARK_CAPTURE(FirstFrame, velmo1, Program::kVelmo1)->Apply(Once);
BENCHMARK_CAPTURE(FirstFrame, velmo2, Program::kVelmo2)->Apply(Once);
BENCHMARK_CAPTURE(FirstFrame, velmo3, Program::kVelmo3)->Apply(Once);
BENCHMARK_CAPTURE(TerminalBytes, velmo1, Program::kVelmo1)->Apply(Once);
BENCHMARK_CAPTURE(TerminalBytes, velmo3, Program::kVelmo3)->Apply(Once);
// Five interleaved pairs: the two sides share whatever else the machine is doing.
BENCHMARK(WholeProcess)->Iterations(5)->Repetitions(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmo::bench
