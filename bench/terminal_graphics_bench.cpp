// The terminal host's graphics frames for a 640x480 page in a 133x50-cell picture: time and bytes
// of a full repaint of the window demo's screen and of one pass of its animation (two small
// circles and three text rows), in 24-bit and in 256 colours.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "display/display.h"
#include "display/visible_picture.h"
#include "hosts/terminal/block_painter.h"
#include "hosts/terminal/kitty_painter.h"
#include "hosts/terminal/sixel_painter.h"
#include "window_scenes.h"

namespace velmo::bench {
namespace {

constexpr CellBlock kBlock{0, 0, 50, 133};
constexpr double kFrameBudgetMs = 1.0;
constexpr double kFullRepaintBudgetKb = 20.0;
constexpr double kChangeBudgetKb = 1.0;

using Seconds = std::chrono::duration<double>;

// What the timed paints of a run added up to.
struct FrameTotals {
  double seconds = 0;
  double bytes = 0;
  double frames = 0;
  [[nodiscard]] double MsPerFrame() const { return seconds / frames * 1e3; }
  [[nodiscard]] double KbPerFrame() const { return bytes / frames / 1024; }
};

// Each iteration runs `prepare`, untimed, then `paint(out)` into an emptied string, timed.
template <typename Prepare, typename Paint>
FrameTotals TimePaints(benchmark::State& state, Prepare prepare, Paint paint) {
  FrameTotals totals;
  std::string out;
  for (auto _ : state) {
    prepare();
    out.clear();
    const auto start = std::chrono::steady_clock::now();
    paint(out);
    const double spent = Seconds(std::chrono::steady_clock::now() - start).count();
    totals.seconds += spent;
    totals.bytes += static_cast<double>(out.size());
    state.SetIterationTime(spent);
  }
  totals.frames = static_cast<double>(state.iterations());
  return totals;
}

void ReportBytes(benchmark::State& state, const FrameTotals& totals, double budgetKb) {
  state.counters["frame_ms"] = totals.MsPerFrame();
  state.counters["kb_per_frame"] = totals.KbPerFrame();
  state.counters["ratio"] = totals.KbPerFrame();
  state.counters["max"] = budgetKb;
}

// The picture of `display` as the services show it to a host.
const VisiblePicture& Shown(VisiblePicture& picture, const Display& display) {
  picture.Update(display, BlinkPhase{});
  return picture;
}

void FullRepaint(benchmark::State& state, TerminalColourDepth depth) {
  Display display;
  VisiblePicture picture;
  DrawDemoScreen(display);
  DemoStep(display, 40);
  const FrameTotals totals = TimePaints(state, [] {}, [&](std::string& out) {
    TerminalBlockPainter painter(depth);  // nothing sampled or drawn yet
    painter.Paint(Shown(picture, display), kBlock, out);
  });
  ReportBytes(state, totals, kFullRepaintBudgetKb);
}

void DemoPass(benchmark::State& state, TerminalColourDepth depth) {
  Display display;
  VisiblePicture picture;
  DrawDemoScreen(display);
  TerminalBlockPainter painter(depth);
  std::string first;
  painter.Paint(Shown(picture, display), kBlock, first);
  int step = 0;
  const FrameTotals totals = TimePaints(state, [&] { DemoStep(display, ++step); },
                                        [&](std::string& out) { painter.Paint(Shown(picture, display), kBlock, out); });
  ReportBytes(state, totals, kChangeBudgetKb);
}

// The worst frame against the time budget: everything sampled and every cell written.
void FrameTime(benchmark::State& state) {
  Display display;
  VisiblePicture picture;
  DrawDemoScreen(display);
  int step = 0;
  const FrameTotals totals = TimePaints(state, [&] { DemoStep(display, ++step); }, [&](std::string& out) {
    TerminalBlockPainter painter(TerminalColourDepth::kTrueColour);
    painter.Paint(Shown(picture, display), kBlock, out);
  });
  state.counters["frame_ms"] = totals.MsPerFrame();
  state.counters["ratio"] = totals.MsPerFrame();
  state.counters["max"] = kFrameBudgetMs;
}

// The full-resolution pictures (no target: the sharper choice where the terminal has it): one
// frame of the demo as sixel at 8x16-pixel cells (1064x800 pixels) and as kitty's PNG.
void PictureFrame(benchmark::State& state, bool sixel) {
  Display display;
  VisiblePicture picture;
  DrawDemoScreen(display);
  TerminalSixelPainter sixelPainter;
  TerminalKittyPainter kittyPainter;
  int step = 0;
  const FrameTotals totals = TimePaints(state, [&] { DemoStep(display, ++step); }, [&](std::string& out) {
    if (sixel) {
      sixelPainter.Paint(Shown(picture, display), kBlock, 8, 16, out);
    } else {
      kittyPainter.Paint(Shown(picture, display), kBlock, out);
    }
  });
  state.counters["frame_ms"] = totals.MsPerFrame();
  state.counters["kb_per_frame"] = totals.KbPerFrame();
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
