// The terminal host's graphics frames for a 640x480 page in a 133x50-cell picture: time and bytes
// of a full repaint of the window demo's screen and of one pass of its animation (two small
// circles and three text rows), in 24-bit and in 256 colours.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "display.h"
#include "hosts/terminal_block_painter.h"
#include "hosts/terminal_kitty_painter.h"
#include "hosts/terminal_sixel_painter.h"
#include "window_scenes.h"

namespace velmo::bench {
namespace {

constexpr CellBlock kBlock{0, 0, 50, 133};
constexpr double kFrameBudgetMs = 1.0;
constexpr double kFullRepaintBudgetKb = 20.0;
constexpr double kChangeBudgetKb = 1.0;

using Seconds = std::chrono::duration<double>;

void Report(benchmark::State& state, double seconds, double bytes, double budgetKb) {
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["frame_ms"] = seconds / iterations * 1e3;
  state.counters["kb_per_frame"] = bytes / iterations / 1024;
  state.counters["ratio"] = bytes / iterations / 1024;
  state.counters["max"] = budgetKb;
}

void FullRepaint(benchmark::State& state, TerminalColourDepth depth) {
  Display display;
  DrawDemoScreen(display);
  DemoStep(display, 40);
  std::string out;
  double seconds = 0;
  double bytes = 0;
  for (auto _ : state) {
    out.clear();
    const auto start = std::chrono::steady_clock::now();
    TerminalBlockPainter painter(depth);  // nothing sampled or drawn yet
    painter.Paint(display, kBlock, out);
    const double spent = Seconds(std::chrono::steady_clock::now() - start).count();
    seconds += spent;
    bytes += static_cast<double>(out.size());
    state.SetIterationTime(spent);
  }
  Report(state, seconds, bytes, kFullRepaintBudgetKb);
}

void DemoPass(benchmark::State& state, TerminalColourDepth depth) {
  Display display;
  DrawDemoScreen(display);
  TerminalBlockPainter painter(depth);
  std::string out;
  painter.Paint(display, kBlock, out);
  double seconds = 0;
  double bytes = 0;
  int step = 0;
  for (auto _ : state) {
    DemoStep(display, ++step);
    out.clear();
    const auto start = std::chrono::steady_clock::now();
    painter.Paint(display, kBlock, out);
    const double spent = Seconds(std::chrono::steady_clock::now() - start).count();
    seconds += spent;
    bytes += static_cast<double>(out.size());
    state.SetIterationTime(spent);
  }
  Report(state, seconds, bytes, kChangeBudgetKb);
}

// The worst frame against the time budget: everything sampled and every cell written.
void FrameTime(benchmark::State& state) {
  Display display;
  DrawDemoScreen(display);
  std::string out;
  double seconds = 0;
  int step = 0;
  for (auto _ : state) {
    DemoStep(display, ++step);
    out.clear();
    const auto start = std::chrono::steady_clock::now();
    TerminalBlockPainter painter(TerminalColourDepth::kTrueColour);
    painter.Paint(display, kBlock, out);
    const double spent = Seconds(std::chrono::steady_clock::now() - start).count();
    seconds += spent;
    state.SetIterationTime(spent);
  }
  const double ms = seconds / static_cast<double>(state.iterations()) * 1e3;
  state.counters["frame_ms"] = ms;
  state.counters["ratio"] = ms;
  state.counters["max"] = kFrameBudgetMs;
}

// The full-resolution pictures (no target: the sharper choice where the terminal has it): one
// frame of the demo as sixel at 8x16-pixel cells (1064x800 pixels) and as kitty's PNG.
void PictureFrame(benchmark::State& state, bool sixel) {
  Display display;
  DrawDemoScreen(display);
  TerminalSixelPainter sixelPainter;
  TerminalKittyPainter kittyPainter;
  std::string out;
  double seconds = 0;
  double bytes = 0;
  int step = 0;
  for (auto _ : state) {
    DemoStep(display, ++step);
    out.clear();
    const auto start = std::chrono::steady_clock::now();
    if (sixel) {
      sixelPainter.Paint(display, kBlock, 8, 16, out);
    } else {
      kittyPainter.Paint(display, kBlock, out);
    }
    const double spent = Seconds(std::chrono::steady_clock::now() - start).count();
    seconds += spent;
    bytes += static_cast<double>(out.size());
    state.SetIterationTime(spent);
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["frame_ms"] = seconds / iterations * 1e3;
  state.counters["kb_per_frame"] = bytes / iterations / 1024;
}

BENCHMARK_CAPTURE(PictureFrame, Sixel, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PictureFrame, Kitty, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FullRepaint, TrueColour, TerminalColourDepth::kTrueColour)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FullRepaint, Colours256, TerminalColourDepth::k256)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DemoPass, TrueColour, TerminalColourDepth::kTrueColour)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DemoPass, Colours256, TerminalColourDepth::k256)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameTime)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmo::bench
