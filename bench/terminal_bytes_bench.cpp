// The terminal's bytes against their floors (floors/*_bytes_floor.*), in every way the terminal
// host draws: the text painter for the text modes, half blocks, sextants, sixel and kitty for the
// graphics modes, and the characters printed in a graphics mode written as text over the symbols.
// Each program's real routine runs in-process (velmo1's title steps, velmo2's
// passes, velmo3's clock), and the pictures it shows are painted as the terminal host paints
// them, paced as the host paces them (by emulated time: 60 text frames a second, 30 of symbols,
// 10 of pictures), centred in an 80x25 and a 200x60 terminal (cells of 10x20 and 8x16 pixels for
// sixel and kitty). Beside each painter the fewest bytes that draw the same changes. The first
// frame of each mode (the whole screen) is left out: the figure is the changes after it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "display/visible_picture.h"
#include "floors/picture_bytes_floor.h"
#include "floors/printed_text_floor.h"
#include "floors/symbol_bytes_floor.h"
#include "floors/terminal_bytes_floor.h"
#include "hosts/headless/host.h"
#include "hosts/terminal/painters/graphics_layout.h"
#include "hosts/terminal/painters/kitty_painter.h"
#include "hosts/terminal/painters/sixel_painter.h"
#include "hosts/terminal/painters/symbol_painter.h"
#include "hosts/terminal/painters/text_painter.h"
#include "hosts/terminal/printed_text/printed_text.h"
#include "hosts/terminal/printed_text/text_layout.h"
#include "hosts/terminal/printed_text/text_overlay.h"
#include "in_process_programs.h"
#include "machine/machine.h"
#include "process_runs.h"
#include "program.h"
#include "velmo1.h"
#include "velmo2.h"
#include "velmo3.h"

namespace velmo::bench {
namespace {

// What a lane draws with. It decides which modes the lane accepts, how often it paints and,
// together with the depth, how `Bytes` finds it.
enum class Kind { kText, kBlocks, kSextants, kSixel, kKitty, kPrintedText };

// Sums over the counted frames of one lane: the painter's bytes, the floor's bytes and the number
// of frames.
struct Totals {
  double painted = 0;
  double floor = 0;
  double frames = 0;
};

struct Terminal {
  int rows = 0;
  int columns = 0;
  int cellWidth = 0;  // the pixels of a cell, for sixel and kitty
  int cellHeight = 0;
};

// Integer division rounds these down to 16666, 33333 and 100000 microseconds.
constexpr auto kTextInterval = std::chrono::microseconds(1'000'000 / 60);
constexpr auto kSymbolInterval = std::chrono::microseconds(1'000'000 / 30);
constexpr auto kPictureInterval = std::chrono::microseconds(1'000'000 / 10);

// One painter and its floor over the pictures of a run.
class Lane {
 public:
  Lane(Kind kind, TerminalColourDepth depth, Terminal terminal) : kind_(kind), depth_(depth), terminal_(terminal) {}
  // `Offer` does the pacing and counting that all lanes share and calls the derived `Paint` for
  // the drawing. Lanes are owned through pointers to this base, hence the virtual destructor.
  virtual ~Lane() = default;
  Lane(const Lane&) = delete;
  Lane& operator=(const Lane&) = delete;

  // Paints `picture` when it is this lane's kind of mode, is new and its frame is due.
  void Offer(const VisiblePicture& picture, EmulatedDuration now) {
    // Both sides equal means the wrong kind of mode: the text lane turns graphics modes away, and
    // the other lanes turn text modes away.
    if (picture.Mode().IsGraphics() == (kind_ == Kind::kText)) return;
    // A picture refused because it is too early leaves `version_` alone, so it can be taken at a
    // later offer, with any changes made meanwhile merged into one frame. For text, after a frame
    // at 0 ms, a change offered at 10 ms is refused and one offered at 17 ms is painted.
    if (picture.Version() == version_ || now - lastFrame_ < Interval()) return;
    version_ = picture.Version();
    lastFrame_ = now;
    const bool newMode = picture.Mode().number != mode_;
    mode_ = picture.Mode().number;
    std::size_t floorBytes = 0;
    std::string out;
    // `Paint` has to run even for the uncounted first frame, because the painter and the floor
    // need it as the state that later changes start from.
    if (!Paint(picture, newMode, out, floorBytes) || newMode) return;  // the whole screen: not counted
    // A new version that costs neither side a byte is not a frame; counting it would pull down the
    // averages per frame.
    if (out.empty() && floorBytes == 0) return;
    totals.painted += static_cast<double>(out.size());
    totals.floor += static_cast<double>(floorBytes);
    totals.frames += 1;
  }

  [[nodiscard]] Kind GetKind() const { return kind_; }
  [[nodiscard]] TerminalColourDepth Depth() const { return depth_; }
  Totals totals;

 protected:
  // Appends the painter's bytes to `out` and gives the floor's; false when nothing is drawn.
  virtual bool Paint(const VisiblePicture& picture, bool newMode, std::string& out, std::size_t& floorBytes) = 0;
  [[nodiscard]] std::chrono::microseconds Interval() const {
    if (kind_ == Kind::kText) return kTextInterval;
    return kind_ == Kind::kSixel || kind_ == Kind::kKitty ? kPictureInterval : kSymbolInterval;
  }

  Kind kind_;
  TerminalColourDepth depth_;
  Terminal terminal_;

 private:
  // Starting values that let the first suitable picture through: a version no ordinary picture
  // has, a last frame an hour before time zero, and a mode number that makes the first mode a new
  // one.
  std::uint64_t version_ = ~std::uint64_t{0};
  EmulatedDuration lastFrame_{-std::chrono::hours(1)};
  int mode_ = -1;
};

// Paints text modes. The painter and its floor are made anew for each mode, since the floor is
// built for the mode's size and place, and neither may carry over what the previous mode left on
// the screen.
class TextLane : public Lane {
 public:
  using Lane::Lane;

 private:
  bool Paint(const VisiblePicture& picture, bool newMode, std::string& out, std::size_t& floorBytes) override {
    const ModeInfo& mode = picture.Mode();
    // Centres the mode: 25 rows by 80 columns in a terminal of 60 by 200 start at row 17 and
    // column 60, while in one of 25 by 80 both are 0.
    const int top = (terminal_.rows - mode.textRows) / 2, left = (terminal_.columns - mode.textColumns) / 2;
    if (newMode) {
      painter_.emplace(depth_);
      floor_.emplace(depth_, mode.textColumns, mode.textRows, top, left);
    }
    painter_->Paint(picture, top, left, out);
    const DrawnCursor cursor = picture.CursorPlace();
    floorBytes = floor_->Next(picture.Cells(), picture.Palette(), cursor.row, cursor.column);
    return true;
  }
  std::optional<TerminalTextPainter> painter_;
  std::optional<TerminalBytesFloor> floor_;
};

// Paints graphics modes with half blocks or sextants, the kind choosing the shape. The fit is
// worked out at each frame, but the floor keeps the block given to it when the mode began.
class SymbolLane : public Lane {
 public:
  using Lane::Lane;

 private:
  bool Paint(const VisiblePicture& picture, bool newMode, std::string& out, std::size_t& floorBytes) override {
    const SymbolShape shape = kind_ == Kind::kSextants ? kSextantShape : kHalfBlockShape;
    const IndexedImage& image = picture.Image();
    const CellBlock block = FitSymbolsInTerminal(terminal_.rows, terminal_.columns, 2.0, image.width, image.height,
                                                 shape.across, shape.down);
    if (newMode) {
      painter_.emplace(shape, depth_);
      floor_.emplace(shape, depth_, block, terminal_.columns);
    }
    const SymbolSource source{image.pixels.data(), image.width, image.height, &picture.Palette(), nullptr, nullptr};
    painter_->Paint(source, block, out);
    // The floor takes the cells the painter has just chosen, so `Paint` must come first. The
    // comparison is therefore about the bytes spent on those cells, not about the choice of
    // symbols.
    floorBytes = floor_->Next(painter_->Cells(), picture.Palette());
    return true;
  }
  std::optional<TerminalSymbolPainter> painter_;
  std::optional<SymbolBytesFloor> floor_;
};

// Paints graphics modes as sixel or kitty pictures. The painters work from the indexed picture,
// but the floors need the enlarged pixels, so the lane builds those itself and keeps the last set
// to find what changed.
class PictureLane : public Lane {
 public:
  using Lane::Lane;

 private:
  bool Paint(const VisiblePicture& picture, bool newMode, std::string& out, std::size_t& floorBytes) override {
    const IndexedImage& image = picture.Image();
    const bool sixel = kind_ == Kind::kSixel;
    // As the terminal host fits it: sixel keeps the last row free and within xterm's 1000x1000.
    const int spaceWidth = std::min(terminal_.columns * terminal_.cellWidth, sixel ? 1000 : 4096);
    // In the terminal of 25 rows with cells 20 pixels high, sixel gets 24 * 20 = 480 pixels and
    // kitty 25 * 20 = 500. The limit of 1000 matters for the width of the large terminal, where
    // 200 * 8 = 1600 is cut for sixel.
    const int spaceHeight = std::min((sixel ? terminal_.rows - 1 : terminal_.rows) * terminal_.cellHeight, sixel ? 1000 : 4096);
    const ScaledPicture fit = FitWholeScale(image.width, image.height, spaceWidth, spaceHeight, 4096, terminal_.cellWidth,
                                            terminal_.cellHeight, terminal_.rows, terminal_.columns);
    // A scale of 0 means that nothing fits; going on would divide by it when the pixels are
    // enlarged below.
    if (fit.scaleX == 0) throw std::runtime_error("no picture fits the bench's terminal");
    if (newMode) {
      // Makes the painter forget the previous mode's picture, so that it does not draw differences
      // against it.
      sixel_.Invalidate();
      kitty_.Invalidate();
    }
    if (sixel) {
      sixel_.Paint(picture, fit, out);
    } else {
      kitty_.Paint(picture, fit, out);
    }
    // The picture at its size on the terminal, one palette index for each pixel.
    ScreenImage screen{fit.width, fit.height, {}};
    screen.pixels.resize(static_cast<std::size_t>(fit.width) * static_cast<std::size_t>(fit.height));
    for (int y = 0; y < fit.height; ++y) {
      const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(PictureRowOf(y, image.height, fit.height)) * static_cast<std::size_t>(image.width);
      // Each picture column is repeated `scaleX` times: at a scale of 2, screen columns 6 and 7
      // both take picture column 3. The fitted width must not exceed the image's width times
      // `scaleX`, or the index would run past the row.
      for (int x = 0; x < fit.width; ++x) screen.pixels[static_cast<std::size_t>(y * fit.width + x)] = row[x / fit.scaleX];
    }
    // Regions can only be compared between screens of equal size. On a new mode the floor stays 0,
    // which does no harm because `Offer` does not count that frame.
    if (!newMode && screen.width == shown_.width && screen.height == shown_.height) {
      // The floor of a frame is the sum over its changed regions, each priced on its own.
      for (const PixelBox& box : ChangedRegions(shown_, screen, terminal_.cellWidth, terminal_.cellHeight, sixel)) {
        floorBytes += sixel ? SixelBytesFloor{}.Region(screen, box, picture.Palette(), terminal_.cellWidth, terminal_.cellHeight,
                                                       fit.block.top, fit.block.left)
                            : KittyBytesFloor{}.Region(screen, box, picture.Palette(), terminal_.cellWidth,
                                                       terminal_.cellHeight, fit.block.top, fit.block.left);
      }
    }
    // Replaced only after the comparison, and also on a new mode, so the next frame has a base.
    shown_ = std::move(screen);
    return true;
  }
  TerminalSixelPainter sixel_;
  TerminalKittyPainter kitty_;
  ScreenImage shown_;
};

// The characters printed in a graphics mode, written as text over half blocks as the terminal
// host writes them (the half blocks themselves are the blocks lane's).
class PrintedTextLane : public Lane {
 public:
  using Lane::Lane;

 private:
  bool Paint(const VisiblePicture& picture, bool newMode, std::string& out, std::size_t& floorBytes) override {
    const ModeInfo& mode = picture.Mode();
    const IndexedImage& image = picture.Image();
    // Always fitted with the half-block shape, whatever the lane's kind, so the characters land on
    // the same block of cells as the blocks lane's picture.
    const CellBlock block = FitSymbolsInTerminal(terminal_.rows, terminal_.columns, 2.0, image.width, image.height,
                                                 kHalfBlockShape.across, kHalfBlockShape.down);
    if (newMode) {
      // The viewer and the overlay are cleared before they see the new mode's first picture;
      // otherwise its changes would be judged against the old mode.
      viewer_.Forget();
      overlay_.Invalidate();
      floor_.emplace(depth_, terminal_.columns);
    }
    // The viewer reports what is new in the picture and the character record is updated from that,
    // so this must come before the characters are read below.
    printed_.Update(picture, viewer_.Look(picture), changedRows_);
    // The overlay and the floor both get this one list, so they are compared on the same
    // characters in the same places.
    const std::vector<PlacedCharacter> placed =
        PlaceText(printed_.Characters(), mode.textRows, mode.textColumns, block, terminal_.columns);
    overlay_.Paint(placed, picture.Palette(), block, terminal_.columns, out);
    floorBytes = floor_->Next(placed, picture.Palette(), block);
    return true;
  }
  PictureViewer viewer_;
  PrintedText printed_;
  // Fixed at true colour, while the floor follows `depth_`. The two agree because `AllLanes` makes
  // this lane in true colour only.
  TerminalTextOverlay overlay_{TerminalColourDepth::kTrueColour};
  std::vector<bool> changedRows_;
  std::optional<PrintedTextFloor> floor_;
};

// A host that offers every picture shown to each lane.
class CountingHost : public HeadlessHost {
 public:
  // Keeps a reference to the caller's lanes, which must outlive the host.
  explicit CountingHost(std::vector<std::unique_ptr<Lane>>& lanes) : lanes_(lanes) {}
  [[nodiscard]] bool ShowsPictures() const override { return true; }
  void Show(const VisiblePicture& picture) override {
    // Read once for all lanes, so that they judge the same moment. It is the emulated clock, so
    // the pacing does not depend on how fast the run really goes.
    const EmulatedDuration now = CurrentMachine().clock.Elapsed();
    for (const auto& lane : lanes_) lane->Offer(picture, now);
  }

 private:
  std::vector<std::unique_ptr<Lane>>& lanes_;
};

constexpr TerminalColourDepth kDepths[] = {TerminalColourDepth::kTrueColour, TerminalColourDepth::k256,
                                           TerminalColourDepth::k16, TerminalColourDepth::k8};

// Makes 15 lanes: three kinds at each of four depths, then printed text, sixel and kitty in true
// colour alone. A registered case must name a kind and depth from this set, or `Bytes` finds no
// lane for it.
std::vector<std::unique_ptr<Lane>> AllLanes(const Terminal& terminal) {
  std::vector<std::unique_ptr<Lane>> lanes;
  for (TerminalColourDepth depth : kDepths) {
    lanes.push_back(std::make_unique<TextLane>(Kind::kText, depth, terminal));
    lanes.push_back(std::make_unique<SymbolLane>(Kind::kBlocks, depth, terminal));
    lanes.push_back(std::make_unique<SymbolLane>(Kind::kSextants, depth, terminal));
  }
  lanes.push_back(std::make_unique<PrintedTextLane>(Kind::kPrintedText, TerminalColourDepth::kTrueColour, terminal));
  lanes.push_back(std::make_unique<PictureLane>(Kind::kSixel, TerminalColourDepth::kTrueColour, terminal));
  lanes.push_back(std::make_unique<PictureLane>(Kind::kKitty, TerminalColourDepth::kTrueColour, terminal));
  return lanes;
}

// The reads each program runs for: velmo1's 200 title steps, velmo2's 30 passes, velmo3's clock
// for about ten seconds.
long ReadsOf(Program program) {
  switch (program) {
    // Two reads to a title step, so 400 reads make the 200 steps.
    case Program::kVelmo1: return 400;
    case Program::kVelmo2: return 30;
    case Program::kVelmo3: break;
  }
  return 2000;
}

using RunKey = std::tuple<Program, int, int>;

// One run of `program` per terminal size, every lane painting beside the others.
const std::vector<std::unique_ptr<Lane>>& RunOnce(Program program, const Terminal& terminal) {
  // Finished runs are kept for the life of the process, so the cases that share a program and size
  // run it once. Map entries stay in place when others are added, which keeps the returned
  // reference valid. The key leaves out the cell size: two terminals of equal rows and columns but
  // different cells would share one run.
  static std::map<RunKey, std::vector<std::unique_ptr<Lane>>> runs;
  const RunKey key{program, terminal.rows, terminal.columns};
  if (const auto found = runs.find(key); found != runs.end()) return found->second;
  std::vector<std::unique_ptr<Lane>> lanes = AllLanes(terminal);
  // The key script, a read number and the key for that read: for velmo1 it is "400:" followed by
  // its ending key, which stops the routine there.
  const std::string keys = std::to_string(ReadsOf(program)) + ":" + EndingKey(program);
  // Answers in place of the real environment: any name not listed counts as unset, so the user's
  // own settings do not alter the figures.
  const EnvironmentLookup environment = [&keys](const std::string& name) -> std::optional<std::string> {
    if (name == "VELMO_HOST") return "headless";
    if (name == "VELMO_SPEED") return "max";
    if (name == "VELMO_KEYS") return keys;
    return std::nullopt;
  };
  // The host borrows `lanes` by reference, so they are moved into the map only after `RunProgram`
  // has returned.
  const HostFactory makeHost = [&](const Settings&) { return std::make_unique<CountingHost>(lanes); };
  void (*routine)() = program == Program::kVelmo1 ? velmo1::MainRoutine : program == Program::kVelmo2 ? velmo2::MainRoutine : velmo3::MainRoutine;
  // velmo3 runs in the directory that holds its font. The change is to the whole process and is
  // not undone afterwards.
  if (program == Program::kVelmo3) std::filesystem::current_path(RunDirectory("velmo3"));
  // A failed run throws before anything is stored, so half-filled lanes never reach the map.
  if (RunProgram(ProgramName(program), routine, makeHost, environment) != 0) {
    throw std::runtime_error(std::string(ProgramName(program)) + " failed");
  }
  return runs.emplace(key, std::move(lanes)).first->second;
}

// The figures are the counters, not the time: the first case of a program and size pays for the
// run, and later ones only look it up. The lane pointer remains good after the loop because the
// lanes live in the static map.
void Bytes(benchmark::State& state, Program program, Kind kind, TerminalColourDepth depth, Terminal terminal) {
  const Lane* found = nullptr;
  for (auto _ : state) {
    for (const auto& lane : RunOnce(program, terminal)) {
      if (lane->GetKind() == kind && lane->Depth() == depth) found = lane.get();
    }
  }
  // Also keeps the divisions below from dividing by zero frames.
  if (found == nullptr || found->totals.frames == 0) {
    state.SkipWithError("no frames of this kind in the run");
    return;
  }
  state.counters["frames"] = found->totals.frames;
  state.counters["bytes_per_frame"] = found->totals.painted / found->totals.frames;
  state.counters["floor_per_frame"] = found->totals.floor / found->totals.frames;
  // Taken from the totals, so long frames weigh more than short ones: 2100 bytes painted over a
  // floor of 2000 give 1.05.
  state.counters["ratio"] = found->totals.painted / found->totals.floor;
  // The bound published beside the ratio: five per cent above the floor.
  state.counters["max"] = 1.05;
}

// Rows come first here, while the case names put columns first: 80x25 is this one, with 800 by 500
// pixels. The large one has 1600 by 960.
constexpr Terminal kSmall{25, 80, 10, 20};
constexpr Terminal kLarge{60, 200, 8, 16};
constexpr auto kTrue = TerminalColourDepth::kTrueColour;
constexpr auto k256 = TerminalColourDepth::k256;
constexpr auto k16 = TerminalColourDepth::k16;
constexpr auto k8 = TerminalColourDepth::k8;

// Adds the `Program::` and `Kind::` scopes, so a case gives bare enumerator names. One iteration
// is enough, since a second would only find the stored run.
#define VELMO_BYTES(name, program, kind, depth, terminal) \
  BENCHMARK_CAPTURE(Bytes, name, Program::program, Kind::kind, depth, terminal)->Iterations(1)

VELMO_BYTES(velmo1_text_true_80x25, kVelmo1, kText, kTrue, kSmall);
VELMO_BYTES(velmo1_text_true_200x60, kVelmo1, kText, kTrue, kLarge);
VELMO_BYTES(velmo1_text_256_80x25, kVelmo1, kText, k256, kSmall);
VELMO_BYTES(velmo1_text_16_80x25, kVelmo1, kText, k16, kSmall);
VELMO_BYTES(velmo1_text_8_80x25, kVelmo1, kText, k8, kSmall);
// velmo2 is measured through the graphics lanes only. Pairing a program with a kind that painted
// no counted frame makes the case report an error rather than a figure.
VELMO_BYTES(velmo2_blocks_true_80x25, kVelmo2, kBlocks, kTrue, kSmall);
VELMO_BYTES(velmo2_blocks_true_200x60, kVelmo2, kBlocks, kTrue, kLarge);
VELMO_BYTES(velmo2_blocks_256_80x25, kVelmo2, kBlocks, k256, kSmall);
VELMO_BYTES(velmo2_blocks_8_80x25, kVelmo2, kBlocks, k8, kSmall);
VELMO_BYTES(velmo2_sextants_true_80x25, kVelmo2, kSextants, kTrue, kSmall);
VELMO_BYTES(velmo2_sextants_true_200x60, kVelmo2, kSextants, kTrue, kLarge);
VELMO_BYTES(velmo2_sextants_16_80x25, kVelmo2, kSextants, k16, kSmall);
// The sixel and kitty cases have to say `kTrue`, the one depth their lanes are made with.
VELMO_BYTES(velmo2_sixel_80x25, kVelmo2, kSixel, kTrue, kSmall);
VELMO_BYTES(velmo2_sixel_200x60, kVelmo2, kSixel, kTrue, kLarge);
VELMO_BYTES(velmo2_kitty_80x25, kVelmo2, kKitty, kTrue, kSmall);
VELMO_BYTES(velmo2_kitty_200x60, kVelmo2, kKitty, kTrue, kLarge);
VELMO_BYTES(velmo3_blocks_true_80x25, kVelmo3, kBlocks, kTrue, kSmall);
VELMO_BYTES(velmo3_blocks_true_200x60, kVelmo3, kBlocks, kTrue, kLarge);
VELMO_BYTES(velmo3_blocks_256_80x25, kVelmo3, kBlocks, k256, kSmall);
VELMO_BYTES(velmo3_blocks_8_80x25, kVelmo3, kBlocks, k8, kSmall);
VELMO_BYTES(velmo3_sextants_true_80x25, kVelmo3, kSextants, kTrue, kSmall);
VELMO_BYTES(velmo3_sextants_true_200x60, kVelmo3, kSextants, kTrue, kLarge);
VELMO_BYTES(velmo3_sextants_16_80x25, kVelmo3, kSextants, k16, kSmall);
// Measures just the characters laid over the half blocks; the blocks cases of velmo3 carry the
// cost of the picture beneath.
VELMO_BYTES(velmo3_printed_text_80x25, kVelmo3, kPrintedText, kTrue, kSmall);
VELMO_BYTES(velmo3_printed_text_200x60, kVelmo3, kPrintedText, kTrue, kLarge);
VELMO_BYTES(velmo3_sixel_80x25, kVelmo3, kSixel, kTrue, kSmall);
VELMO_BYTES(velmo3_sixel_200x60, kVelmo3, kSixel, kTrue, kLarge);
VELMO_BYTES(velmo3_kitty_80x25, kVelmo3, kKitty, kTrue, kSmall);
VELMO_BYTES(velmo3_kitty_200x60, kVelmo3, kKitty, kTrue, kLarge);

}  // namespace
}  // namespace velmo::bench
