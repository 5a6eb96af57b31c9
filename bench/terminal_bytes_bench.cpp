// The terminal's text bytes against their floor (floors/terminal_bytes_floor.*): velmo1's text
// screen, its real routine run in-process, each picture it shows painted by the text painter as
// the terminal host paints it, centred in an 80x25 and a 200x60 terminal, in each colour depth;
// beside it the fewest bytes that draw the same changed cells.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "display/visible_picture.h"
#include "floors/terminal_bytes_floor.h"
#include "hosts/headless/host.h"
#include "hosts/terminal/painters/text_painter.h"
#include "program.h"
#include "velmo1.h"

namespace velmo::bench {
namespace {

constexpr long kReads = 400;  // velmo1's title steps: each read shows one

struct Totals {
  double painted = 0;
  double floor = 0;
  double frames = 0;
};

// A host that paints each text picture it is shown into bytes, and counts the floor's.
class CountingHost : public HeadlessHost {
 public:
  CountingHost(TerminalColourDepth depth, int rows, int columns, Totals& totals)
      : painter_(depth), depth_(depth), rows_(rows), columns_(columns), totals_(totals) {}

  [[nodiscard]] bool ShowsPictures() const override { return true; }
  void Show(const VisiblePicture& picture) override {
    const ModeInfo& mode = picture.Mode();
    if (mode.IsGraphics() || picture.Version() == shownVersion_) return;
    shownVersion_ = picture.Version();
    const int top = (rows_ - mode.textRows) / 2, left = (columns_ - mode.textColumns) / 2;
    if (!floor_) floor_.emplace(depth_, mode.textColumns, mode.textRows, top, left);
    std::string out;
    painter_.Paint(picture, top, left, out);
    const DrawnCursor cursor = picture.CursorPlace();
    const std::size_t floorBytes = floor_->Next(picture.Cells(), picture.Palette(), cursor.row, cursor.column);
    if (out.empty() && floorBytes == 0) return;
    if (first_) {  // the whole screen: the figure is the changes after it
      first_ = false;
      return;
    }
    totals_.painted += static_cast<double>(out.size());
    totals_.floor += static_cast<double>(floorBytes);
    totals_.frames += 1;
  }

 private:
  TerminalTextPainter painter_;
  TerminalColourDepth depth_;
  int rows_;
  int columns_;
  Totals& totals_;
  std::optional<TerminalBytesFloor> floor_;
  std::uint64_t shownVersion_ = ~std::uint64_t{0};
  bool first_ = true;
};

Totals RunVelmo1(TerminalColourDepth depth, int rows, int columns) {
  Totals totals;
  const std::string keys = std::to_string(kReads) + ":x";
  const EnvironmentLookup environment = [&keys](const std::string& name) -> std::optional<std::string> {
    if (name == "VELMO_HOST") return "headless";
    if (name == "VELMO_SPEED") return "max";
    if (name == "VELMO_KEYS") return keys;
    return std::nullopt;
  };
  const HostFactory makeHost = [&](const Settings&) {
    return std::make_unique<CountingHost>(depth, rows, columns, totals);
  };
  if (RunProgram("velmo1", velmo1::MainRoutine, makeHost, environment) != 0) throw std::runtime_error("velmo1 failed");
  return totals;
}

void TextBytes(benchmark::State& state, TerminalColourDepth depth, int rows, int columns) {
  Totals totals;
  for (auto _ : state) totals = RunVelmo1(depth, rows, columns);
  state.counters["bytes_per_frame"] = totals.painted / totals.frames;
  state.counters["floor_per_frame"] = totals.floor / totals.frames;
  state.counters["ratio"] = totals.painted / totals.floor;
  state.counters["max"] = 1.05;
}

BENCHMARK_CAPTURE(TextBytes, TrueColour80x25, TerminalColourDepth::kTrueColour, 25, 80)->Iterations(1);
BENCHMARK_CAPTURE(TextBytes, TrueColour200x60, TerminalColourDepth::kTrueColour, 60, 200)->Iterations(1);
BENCHMARK_CAPTURE(TextBytes, Palette256_80x25, TerminalColourDepth::k256, 25, 80)->Iterations(1);
BENCHMARK_CAPTURE(TextBytes, Sixteen80x25, TerminalColourDepth::k16, 25, 80)->Iterations(1);
BENCHMARK_CAPTURE(TextBytes, Eight80x25, TerminalColourDepth::k8, 25, 80)->Iterations(1);

}  // namespace
}  // namespace velmo::bench
