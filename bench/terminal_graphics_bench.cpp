// The terminal host's graphics frames for a 640x480 page in a 133x50-cell picture, as half blocks
// and as sextants (through the host's picture, printed text as text): time and bytes of a full
// repaint of the window demo's screen and of one pass of its animation (two small circles and
// three text rows), in 24-bit and in 256 colours; sextants' bytes against half blocks'; and how
// much of a picture of thin lines each keeps at 80x25 and 133x50 cells.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>

#include "display/display.h"
#include "display/visible_picture.h"
#include "hosts/terminal/input/keys.h"
#include "hosts/terminal/painters/kitty_painter.h"
#include "hosts/terminal/painters/painter_choice.h"
#include "hosts/terminal/painters/sixel_painter.h"
#include "hosts/terminal/painters/symbol_painter.h"
#include "window_scenes.h"

namespace velmo::bench {
namespace {

constexpr int kRows = 50;
constexpr int kColumns = 133;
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

TerminalGraphics SettingOf(bool sextants) { return sextants ? TerminalGraphics::kSextants : TerminalGraphics::kBlocks; }

GraphicsPainterChoice MadePicture(bool sextants, TerminalColourDepth depth) {
  GraphicsPainterChoice made(depth);
  made.Choose(SettingOf(sextants), TerminalAbilities{}, false, 0, 0);
  return made;
}

FrameTotals MeasureFullRepaint(benchmark::State& state, bool sextants, TerminalColourDepth depth) {
  Display display;
  VisiblePicture picture;
  DrawDemoScreen(display);
  DemoStep(display, 40);
  return TimePaints(state, [] {}, [&](std::string& out) {
    GraphicsPainterChoice painter = MadePicture(sextants, depth);  // nothing sampled or drawn yet
    painter.Paint(Shown(picture, display), kRows, kColumns, out);
  });
}

FrameTotals MeasureDemoPass(benchmark::State& state, bool sextants, TerminalColourDepth depth) {
  Display display;
  VisiblePicture picture;
  DrawDemoScreen(display);
  GraphicsPainterChoice painter = MadePicture(sextants, depth);
  std::string first;
  painter.Paint(Shown(picture, display), kRows, kColumns, first);
  int step = 0;
  return TimePaints(state, [&] { DemoStep(display, ++step); },
                    [&](std::string& out) { painter.Paint(Shown(picture, display), kRows, kColumns, out); });
}

void FullRepaint(benchmark::State& state, bool sextants, TerminalColourDepth depth) {
  ReportBytes(state, MeasureFullRepaint(state, sextants, depth), kFullRepaintBudgetKb * (sextants ? 3 : 1));
}

void DemoPass(benchmark::State& state, bool sextants, TerminalColourDepth depth) {
  ReportBytes(state, MeasureDemoPass(state, sextants, depth), kChangeBudgetKb * (sextants ? 3 : 1));
}

// The worst frame against the time budget: everything sampled and every cell written.
void FrameTime(benchmark::State& state, bool sextants) {
  Display display;
  VisiblePicture picture;
  DrawDemoScreen(display);
  int step = 0;
  const FrameTotals totals = TimePaints(state, [&] { DemoStep(display, ++step); }, [&](std::string& out) {
    GraphicsPainterChoice painter = MadePicture(sextants, TerminalColourDepth::kTrueColour);
    painter.Paint(Shown(picture, display), kRows, kColumns, out);
  });
  state.counters["frame_ms"] = totals.MsPerFrame();
  state.counters["ratio"] = totals.MsPerFrame();
  state.counters["max"] = kFrameBudgetMs;
}

// Bytes per frame of a full repaint or of the demo's passes, untimed.
double KbPerFrame(bool sextants, bool pass) {
  constexpr int kPasses = 50;
  Display display;
  VisiblePicture picture;
  DrawDemoScreen(display);
  GraphicsPainterChoice painter = MadePicture(sextants, TerminalColourDepth::kTrueColour);
  std::string out;
  painter.Paint(Shown(picture, display), kRows, kColumns, out);
  if (!pass) return static_cast<double>(out.size()) / 1024;
  double bytes = 0;
  for (int step = 1; step <= kPasses; ++step) {
    DemoStep(display, step);
    out.clear();
    painter.Paint(Shown(picture, display), kRows, kColumns, out);
    bytes += static_cast<double>(out.size());
  }
  return bytes / kPasses / 1024;
}

// Sextants' bytes per frame over half blocks' (no target: the price of three times the pixels).
void SextantBytes(benchmark::State& state, bool pass) {
  double blocks = 0;
  double sextants = 0;
  for (auto _ : state) {
    blocks = KbPerFrame(false, pass);
    sextants = KbPerFrame(true, pass);
  }
  state.counters["blocks_kb"] = blocks;
  state.counters["sextants_kb"] = sextants;
  state.counters["ratio"] = sextants / blocks;
}

// A picture of thin lines: one-pixel rings of many sizes and colours, lines across and down, and
// two lines three pixels apart, on black.
void DrawThinLines(Display& display) {
  display.SetMode(*FindMode(12));
  for (int radius = 8, colour = 1; radius < 230; radius += 13, colour = colour % 15 + 1) {
    DrawCircleOutline(display, 320, 240, radius, static_cast<std::uint8_t>(colour));
  }
  display.FillRect(0, 100, 639, 100, 14);
  display.FillRect(0, 103, 639, 103, 10);
  display.FillRect(500, 0, 500, 479, 12);
}

// The output pixel whose area holds source pixel `x` of `size`, `outSize` outputs.
std::vector<int> OutputOf(int size, int outSize) {
  std::vector<int> outputs(static_cast<std::size_t>(size));
  int output = 0;
  for (int x = 0; x < size; ++x) {
    while (static_cast<long>(output + 1) * size / outSize <= x) ++output;
    outputs[static_cast<std::size_t>(x)] = output;
  }
  return outputs;
}

// Of the thin lines' pixels, the share whose place in the terminal shows the line's own colour
// (`ratio`) and the share that shows ink at all (`kept_shape`), in a picture of `rows` x
// `columns` cells; `pixels` is the picture's resolution in the terminal.
void Legibility(benchmark::State& state, bool sextants, int rows, int columns) {
  const SymbolShape shape = sextants ? kSextantShape : kHalfBlockShape;
  Display display;
  DrawThinLines(display);
  const CellBlock block = FitPictureInTerminal(rows, columns, 2.0);
  const int width = display.Mode().width;
  const int height = display.Mode().height;
  double colourKept = 0;
  double shapeKept = 0;
  double linePixels = 0;
  for (auto _ : state) {
    TerminalSymbolPainter painter(shape, TerminalColourDepth::kTrueColour);
    std::string out;
    painter.Paint(SymbolSource{display.Visible().pixels.data(), width, height, &display.Palette(), nullptr, nullptr},
                  CellBlock{0, 0, block.rows, block.columns}, out);
    const std::vector<int> xs = OutputOf(width, block.columns * shape.across);
    const std::vector<int> ys = OutputOf(height, block.rows * shape.down);
    colourKept = shapeKept = linePixels = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const int colour = display.PixelAt(x, y);
        if (colour == 0) continue;
        const int ox = xs[static_cast<std::size_t>(x)];
        const int oy = ys[static_cast<std::size_t>(y)];
        const std::uint32_t cell = painter.Cells()[static_cast<std::size_t>((oy / shape.down) * block.columns + ox / shape.across)];
        const int shown = static_cast<int>(cell >> (4 * ((oy % shape.down) * shape.across + ox % shape.across)) & 0x0F);
        linePixels += 1;
        colourKept += shown == colour ? 1 : 0;
        shapeKept += shown != 0 ? 1 : 0;
      }
    }
  }
  state.counters["kept_shape"] = shapeKept / linePixels;
  state.counters["pixels"] = block.columns * shape.across * block.rows * shape.down;
  state.counters["ratio"] = colourKept / linePixels;
}

// The full-resolution pictures (no target: the sharper choice where the terminal has it): one
// frame of the demo at twice its pixels (1280x960, 160x60 cells of 8x16) as sixel and as kitty's PNG.
void PictureFrame(benchmark::State& state, bool sixel) {
  Display display;
  VisiblePicture picture;
  DrawDemoScreen(display);
  TerminalSixelPainter sixelPainter;
  TerminalKittyPainter kittyPainter;
  const ScaledPicture fit = FitWholeScale(640, 480, 1280, 960, 4096, 8, 16, 60, 160);
  int step = 0;
  const FrameTotals totals = TimePaints(state, [&] { DemoStep(display, ++step); }, [&](std::string& out) {
    if (sixel) {
      sixelPainter.Paint(Shown(picture, display), fit, out);
    } else {
      kittyPainter.Paint(Shown(picture, display), fit, out);
    }
  });
  state.counters["frame_ms"] = totals.MsPerFrame();
  state.counters["kb_per_frame"] = totals.KbPerFrame();
}

// Input floods as a terminal's reads bring them (256 bytes a time), then a key: 8 MB of an
// unterminated string or of plain characters. Linear: an 8 MB string took a minute once, when
// each read scanned it from its start.
void InputFlood(benchmark::State& state, const std::string& opening, char filler) {
  const std::string piece(256, filler);
  constexpr int kReads = (8 << 20) / 256;
  for (auto _ : state) {
    TerminalKeyDecoder decoder;
    decoder.Feed(opening);
    for (int i = 0; i < kReads; ++i) decoder.Feed(piece);
    decoder.FlushPending();
    decoder.Feed("q");
    decoder.FlushPending();
    benchmark::DoNotOptimize(decoder.TakeKeys());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (8 << 20));
}

BENCHMARK_CAPTURE(InputFlood, UnterminatedOsc8MB, std::string("\x1b]"), 'x')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(InputFlood, Plain8MB, std::string(), 'x')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PictureFrame, Sixel, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PictureFrame, Kitty, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FullRepaint, HalfBlocksTrueColour, false, TerminalColourDepth::kTrueColour)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FullRepaint, HalfBlocks256, false, TerminalColourDepth::k256)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FullRepaint, SextantsTrueColour, true, TerminalColourDepth::kTrueColour)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DemoPass, HalfBlocksTrueColour, false, TerminalColourDepth::kTrueColour)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DemoPass, HalfBlocks256, false, TerminalColourDepth::k256)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DemoPass, SextantsTrueColour, true, TerminalColourDepth::kTrueColour)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FrameTime, HalfBlocks, false)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FrameTime, Sextants, true)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SextantBytes, FullRepaint, false)->Iterations(1);
BENCHMARK_CAPTURE(SextantBytes, DemoPass, true)->Iterations(1);
BENCHMARK_CAPTURE(Legibility, HalfBlocks80x25, false, 25, 80)->Iterations(1);
BENCHMARK_CAPTURE(Legibility, Sextants80x25, true, 25, 80)->Iterations(1);
BENCHMARK_CAPTURE(Legibility, HalfBlocks133x50, false, 50, 133)->Iterations(1);
BENCHMARK_CAPTURE(Legibility, Sextants133x50, true, 50, 133)->Iterations(1);

}  // namespace
}  // namespace velmo::bench
