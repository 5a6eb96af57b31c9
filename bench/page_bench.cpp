// CopyPage and ClearScreen on the 640x350 pages, each measured in the same run as plain memcpy
// and memset of the same bytes; and what the placement of two pages does to a plain memcpy.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "graphics.h"
#include "hosts/headless/host.h"
#include "limit_kernels.h"
#include "machine/machine.h"
#include "screen.h"

namespace velmo::bench {
namespace {

using Seconds = std::chrono::duration<double>;
constexpr std::size_t kPageBytes = 640 * 350;
constexpr int kCallsPerSample = 16;

// Mode 9 on an unpaced headless machine, bound as current.
class PageMachine {
 public:
  PageMachine() : machine_("bench", std::make_unique<HeadlessHost>(std::vector<ScriptedKey>{}), Settings{}), binding_(machine_) {
    SetScreenMode(9);
  }

 private:
  Machine machine_;
  MachineBinding binding_;
};

double TimeCalls(const std::function<void()>& call) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kCallsPerSample; ++i) call();
  return Seconds(std::chrono::steady_clock::now() - start).count() / kCallsPerSample;
}

// Alternates `operation` and `reference`, reporting the operation's time and the ratio.
void SideBySide(benchmark::State& state, const std::function<void()>& operation, const std::function<void()>& reference) {
  double operationSeconds = 0;
  double referenceSeconds = 0;
  for (auto _ : state) {
    const double operationOnce = TimeCalls(operation);
    const double referenceOnce = TimeCalls(reference);
    operationSeconds += operationOnce;
    referenceSeconds += referenceOnce;
    state.SetIterationTime((operationOnce + referenceOnce) * kCallsPerSample);
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["operation_us"] = operationSeconds / iterations * 1e6;
  state.counters["reference_us"] = referenceSeconds / iterations * 1e6;
  state.counters["ratio"] = operationSeconds / referenceSeconds;
}

void CopyPageVsMemcpy(benchmark::State& state) {
  PageMachine machine;
  AlignedBytes from(kPageBytes, 0);
  AlignedBytes to(kPageBytes, 2048);
  SideBySide(state, [] { CopyPage(1, 0); }, [&] {
    std::memcpy(to.data(), from.data(), kPageBytes);
    benchmark::ClobberMemory();
  });
  state.counters["max"] = 1.5;
}

void ClearScreenVsMemset(benchmark::State& state) {
  PageMachine machine;
  AlignedBytes page(kPageBytes, 0);
  SideBySide(state, [] { ClearScreen(); }, [&] {
    std::memset(page.data(), 0, kPageBytes);
    benchmark::ClobberMemory();
  });
  state.counters["max"] = 1.5;
}

// A plain memcpy between two pages whose addresses differ by `state.range(0)` modulo 4 KiB
// (destination after source), against pages half a 4 KiB page apart: 0 is how the display's
// aligned pages sit, 16 how two plain allocations one after the other may.
void MemcpyPlacement(benchmark::State& state) {
  AlignedBytes from(kPageBytes, 0);
  AlignedBytes placed(kPageBytes, static_cast<std::size_t>(state.range(0)));
  AlignedBytes halfApart(kPageBytes, 2048);
  SideBySide(state, [&] {
    std::memcpy(placed.data(), from.data(), kPageBytes);
    benchmark::ClobberMemory();
  }, [&] {
    std::memcpy(halfApart.data(), from.data(), kPageBytes);
    benchmark::ClobberMemory();
  });
}

BENCHMARK(CopyPageVsMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ClearScreenVsMemset)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(MemcpyPlacement)->Arg(0)->Arg(16)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmo::bench
