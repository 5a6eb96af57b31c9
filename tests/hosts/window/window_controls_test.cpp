// The run controls in the window (SDL's dummy video driver): the keys the host keeps and what
// they do, and the overlay drawn over the window's picture, never into the display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <thread>

#include "display/display.h"
#include "display/modes.h"
#include "hosts/window/host.h"
#include "hosts/window/scaling.h"
#include "machine/key_queue.h"
#include "machine/run_controls.h"
#include "reference_values.h"
#include "test_support.h"
#include "window_surface.h"

namespace velmo {
namespace {

class WindowControls : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string why;
    host_ = WindowHost::Create(why, RenderPath::kSurface);
    ASSERT_NE(host_, nullptr) << why;
    host_->Open("velmo-test");
    host_->UseControls(run_);
  }
  void TearDown() override {
    host_.reset();
    ::unsetenv("SDL_VIDEODRIVER");
  }

  static void PushKey(SDL_Keycode key, Uint16 modifiers, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  // Past the host's one look at the window's events a refresh (1/70 s).
  std::vector<std::string> Collect() {
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    KeyQueue queue;
    host_->CollectKeys(queue, 1);
    std::vector<std::string> keys;
    while (!queue.Empty()) keys.push_back(queue.Take());
    return keys;
  }
  // Shown past the host's 70 presents a second.
  void Show(const VisiblePicture& picture) {
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    host_->Show(picture);
  }
  [[nodiscard]] Rgb Pixel(int x, int y) const {
    return testing::SurfaceColour(*SDL_GetWindowSurface(host_->Window()), x, y);
  }

  RunControls run_{Speed::Times(1)};
  std::unique_ptr<WindowHost> host_;
};

struct WindowKeyCase {
  const char* name;
  SDL_Keycode key;
  Uint16 modifiers;
  Uint8 repeat;
  std::vector<std::string> toProgram;
  bool paused;
  Speed speed;
};

void PrintTo(const WindowKeyCase& testCase, std::ostream* out) { *out << testCase.name; }

class WindowControlKey : public WindowControls, public ::testing::WithParamInterface<WindowKeyCase> {};

TEST_P(WindowControlKey, IsKeptFromTheProgramAndActs) {
  const WindowKeyCase& key = GetParam();
  PushKey(key.key, key.modifiers, key.repeat);
  EXPECT_EQ(Collect(), key.toProgram);
  EXPECT_EQ(run_.Paused(), key.paused);
  EXPECT_EQ(run_.CurrentSpeed(), key.speed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowControlKey,
    ::testing::Values(
        WindowKeyCase{"Pause", SDLK_PAUSE, KMOD_NONE, 0, {}, true, Speed::Times(1)},
        WindowKeyCase{"CtrlF8", SDLK_F8, KMOD_LCTRL, 0, {}, true, Speed::Times(1)},
        WindowKeyCase{"HeldPauseTogglesOnce", SDLK_PAUSE, KMOD_NONE, 1, {}, false, Speed::Times(1)},
        WindowKeyCase{"HeldCtrlF8TogglesOnce", SDLK_F8, KMOD_LCTRL, 1, {}, false, Speed::Times(1)},
        WindowKeyCase{"CtrlF9", SDLK_F9, KMOD_RCTRL, 0, {}, false, Speed::Times(0.5)},
        WindowKeyCase{"HeldCtrlF10Repeats", SDLK_F10, KMOD_LCTRL, 1, {}, false, Speed::Times(2)},
        WindowKeyCase{"CtrlF11", SDLK_F11, KMOD_LCTRL, 0, {}, false, Speed::Times(1)},
        WindowKeyCase{"PlainF8GoesToTheProgram", SDLK_F8, KMOD_NONE, 0, {std::string("\0\x42", 2)}, false, Speed::Times(1)},
        WindowKeyCase{"CtrlF12GoesToTheProgram", SDLK_F12, KMOD_LCTRL, 0, {std::string("\0\x8A", 2)}, false,
                      Speed::Times(1)}),
    testing::CaseName());

// A shown frame reads the window's events just before its present, so a key typed before it is
// there for the keyboard read that follows, though the last look was less than a refresh ago.
TEST_F(WindowControls, AFrameShownReadsTheEventsForTheReadAfterIt) {
  Display display;
  VisiblePicture picture;
  display.SetMode(*FindMode(12));
  Show(testing::PictureOf(picture, display));
  Collect();
  std::this_thread::sleep_for(std::chrono::milliseconds(11));  // a present's interval, not a look's
  PushKey(SDLK_F8, KMOD_NONE);
  display.FillRect(0, 0, 9, 9, 2);
  host_->Show(testing::PictureOf(picture, display));
  KeyQueue queue;
  host_->CollectKeys(queue, 2);
  ASSERT_FALSE(queue.Empty()) << "the key typed before the frame was not read with it";
  EXPECT_EQ(queue.Take(), std::string("\0\x42", 2));
}

// The help box lies over the middle of the picture and the status line over its top; once the
// help is closed the picture under it comes back, and the display itself never changed.
TEST_F(WindowControls, TheOverlayIsDrawnOverThePictureAndLeavesItAsItWas) {
  Display display;
  VisiblePicture picture;
  display.SetMode(*FindMode(12));
  display.FillRect(0, 0, 639, 479, 2);
  const std::vector<std::uint8_t> before = RenderVisiblePage(display).pixels;
  Show(testing::PictureOf(picture, display));
  int width = 0, height = 0;
  SDL_GetWindowSize(host_->Window(), &width, &height);
  const Rgb green = testing::kVgaDefaultPalette[2];
  ASSERT_EQ(Pixel(width / 2, height / 2), green);
  PushKey(SDLK_F1, KMOD_LCTRL);
  PushKey(SDLK_F2, KMOD_LCTRL);
  Collect();
  Show(picture);
  EXPECT_EQ(Pixel(width / 2, height / 2 + 8), (Rgb{0, 0, 0})) << "no help box in the middle";
  EXPECT_EQ(Pixel(1, 1), (Rgb{0, 0, 0xAA})) << "no status line at the top";
  EXPECT_EQ(RenderVisiblePage(display).pixels, before);
  PushKey(SDLK_F1, KMOD_LCTRL);
  Collect();
  Show(picture);
  EXPECT_EQ(Pixel(width / 2, height / 2 + 8), green) << "the picture did not come back where the help was";
  EXPECT_EQ(Pixel(1, 1), (Rgb{0, 0, 0xAA}));
}

// At a scale that is no whole number the output row just under the status line may straddle the
// source row under the line and the one below: when only the lower one changes, that row is
// mixed from the picture, never from the status line's blue drawn over the row above it.
class StatusLineEdge : public WindowControls {
 protected:
  // The status line's height in a window at the overlay's scale 1 (under 960 rows).
  int StatusLineHeight() {
    PushKey(SDLK_F2, KMOD_LCTRL);
    Collect();
    Display display;
    VisiblePicture picture;
    display.SetMode(*FindMode(12));
    display.FillRect(0, 0, 639, 479, 2);
    Show(testing::PictureOf(picture, display));
    const SDL_Surface& surface = *SDL_GetWindowSurface(host_->Window());
    const PixelRect fit = FitFourByThree(surface.w, surface.h);
    int bottom = fit.y;
    while (bottom < fit.y + fit.height && Pixel(fit.x + 1, bottom) == kStatusBlue) ++bottom;  // its left margin
    return bottom - fit.y;
  }
  // A 4:3 height with the overlay at scale 1 where the row `rows` down straddles two source rows,
  // the row above it showing the upper one alone and the row below the lower one.
  static int HeightStraddlingAt(int rows) {
    for (int height = 600; height < 960; height += 3) {  // each with a whole 4:3 width
      const std::vector<AxisSample> down = SharpAxisMap(480, height);
      const AxisSample under = down[static_cast<std::size_t>(rows)];
      const AxisSample last = down[static_cast<std::size_t>(rows - 1)];
      const AxisSample next = down[static_cast<std::size_t>(rows + 1)];
      if (under.weight != 0 && last.weight == 0 && last.first == under.first && next.weight == 0 &&
          next.first == under.second) {
        return height;
      }
    }
    return 0;
  }
  static constexpr Rgb kStatusBlue{0, 0, 0xAA};
};

TEST_F(StatusLineEdge, ARowStraddlingIntoTheRowUnderTheStatusLineTakesNoneOfItsColour) {
  const int lineHeight = StatusLineHeight();
  ASSERT_GT(lineHeight, 0) << "no status line at the top";
  const int height = HeightStraddlingAt(lineHeight);
  ASSERT_GT(height, 0) << "no window height puts a straddling row just under a status line " << lineHeight << " high";
  host_.reset();
  std::string why;
  host_ = WindowHost::Create(why, RenderPath::kSurface);
  ASSERT_NE(host_, nullptr) << why;
  Settings settings;
  settings.windowSize = WindowSizeSetting{height * 4 / 3, height};
  host_->UseWindowSettings(settings);
  host_->Open("velmo-test");
  host_->UseControls(run_);
  ASSERT_EQ(StatusLineHeight(), lineHeight) << "in the window " << height * 4 / 3 << "x" << height;

  Display display;
  VisiblePicture picture;
  display.SetMode(*FindMode(12));
  display.FillRect(0, 0, 639, 479, 2);
  Show(testing::PictureOf(picture, display));
  const std::vector<AxisSample> down = SharpAxisMap(480, height);
  display.FillRect(0, down[static_cast<std::size_t>(lineHeight)].second, 639, down[static_cast<std::size_t>(lineHeight)].second, 4);
  Show(testing::PictureOf(picture, display));
  for (int x = 0; x < height * 4 / 3; x += 37) {
    EXPECT_EQ(Pixel(x, lineHeight).b, 0) << "the status line's blue mixed into row " << lineHeight << " at column " << x
                                         << " of a window " << height << " high";
  }
}

}  // namespace
}  // namespace velmo
