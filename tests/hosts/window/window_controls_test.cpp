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

}  // namespace
}  // namespace velmo
