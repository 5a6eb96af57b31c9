// CopyPage and ClearScreen on the 640x350 pages, each measured in the same run as plain memcpy
// and memset of the same bytes: on black pages (rows known black are not read), on pages whose
// every row changes, and on equal pictures (every row read, none written); and what the
// placement of two pages does to a plain memcpy.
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
  PageMachine() : machine_("bench", std::make_unique<HeadlessHost>(), Settings{}), binding_(machine_) {
    SetScreenMode(9);
  }

 private:
  Machine machine_;
  MachineBinding binding_;
};

double TimeCalls(const std::function<void()>& call, int calls = kCallsPerSample) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) call();
  return Seconds(std::chrono::steady_clock::now() - start).count() / calls;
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

// The same, with an untimed step before each timed call that sets up what it works on.
void SideBySidePrepared(benchmark::State& state, const std::function<void()>& prepareOperation,
                        const std::function<void()>& operation, const std::function<void()>& prepareReference,
                        const std::function<void()>& reference) {
  double operationSeconds = 0;
  double referenceSeconds = 0;
  for (auto _ : state) {
    double operationOnce = 0;
    double referenceOnce = 0;
    for (int i = 0; i < kCallsPerSample; ++i) {
      prepareOperation();
      operationOnce += TimeCalls(operation, 1);
      prepareReference();
      referenceOnce += TimeCalls(reference, 1);
    }
    operationSeconds += operationOnce / kCallsPerSample;
    referenceSeconds += referenceOnce / kCallsPerSample;
    state.SetIterationTime(operationOnce + referenceOnce);
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["operation_us"] = operationSeconds / iterations * 1e6;
  state.counters["reference_us"] = referenceSeconds / iterations * 1e6;
  state.counters["ratio"] = operationSeconds / referenceSeconds;
}

void FillWholePage(Int16 page, Int16 colour) {
  SelectPages(page, 0);
  FillBox(0, 0, 639, 349, colour);
  SelectPages(0, 0);
}

// Every row of the shown page differs from the hidden one at each copy.
void CopyPageEveryRowChanged(benchmark::State& state) {
  PageMachine machine;
  FillWholePage(1, 1);
  AlignedBytes from(kPageBytes, 0);
  AlignedBytes to(kPageBytes, 2048);
  std::memset(from.data(), 1, kPageBytes);
  SideBySidePrepared(state, [] { FillWholePage(0, 2); }, [] { CopyPage(1, 0); },
                     [&] { std::memset(to.data(), 2, kPageBytes); }, [&] {
                       std::memcpy(to.data(), from.data(), kPageBytes);
                       benchmark::ClobberMemory();
                     });
  // A row is read on both pages before it is written: up to twice the bytes memcpy moves.
  state.counters["max"] = 2;
}

// Two equal pictures: every row is read on both pages and none written.
void CopyPageEqualPictures(benchmark::State& state) {
  PageMachine machine;
  FillWholePage(1, 3);
  FillWholePage(0, 3);
  AlignedBytes from(kPageBytes, 0);
  AlignedBytes to(kPageBytes, 2048);
  SideBySide(state, [] { CopyPage(1, 0); }, [&] {
    std::memcpy(to.data(), from.data(), kPageBytes);
    benchmark::ClobberMemory();
  });
  state.counters["max"] = 2;
}

// A page drawn all over made black again.
void ClearScreenEveryRowChanged(benchmark::State& state) {
  PageMachine machine;
  AlignedBytes page(kPageBytes, 0);
  SideBySidePrepared(state, [] { FillBox(0, 0, 639, 349, 5); }, [] { ClearScreen(); },
                     [&] { std::memset(page.data(), 5, kPageBytes); }, [&] {
                       std::memset(page.data(), 0, kPageBytes);
                       benchmark::ClobberMemory();
                     });
  state.counters["max"] = 2;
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
BENCHMARK(CopyPageEveryRowChanged)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(CopyPageEqualPictures)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ClearScreenEveryRowChanged)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(MemcpyPlacement)->Arg(0)->Arg(16)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmo::bench
