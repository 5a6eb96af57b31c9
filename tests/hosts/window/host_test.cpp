// The window host on SDL's dummy video driver (a window kept in memory): the window it opens,
// the keys it hands over and keeps, the close button, a lost display, and the picture both
// presentation paths put into the window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <thread>

#include "display/display.h"
#include "errors.h"
#include "hosts/window/host.h"
#include "machine/end_request.h"
#include "machine/key_queue.h"
#include "machine/machine.h"
#include "program.h"
#include "screen.h"
#include "display/modes.h"
#include "reference_values.h"
#include "test_support.h"
#include "window_surface.h"

namespace velmo {
namespace {

class DummyVideo : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("SDL_VIDEODRIVER", "dummy", 1); }
  void TearDown() override { ::unsetenv("SDL_VIDEODRIVER"); }

  static std::unique_ptr<WindowHost> OpenHost(RenderPath path = RenderPath::kMeasure) {
    std::string why;
    std::unique_ptr<WindowHost> host = WindowHost::Create(why, path);
    EXPECT_NE(host, nullptr) << why;
    if (host) host->Open("velmo-test");
    return host;
  }

  static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
  static void PushText(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
    Push(event);
  }
  static void PushKey(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    Push(event);
  }
  static void PushCloseButton(SDL_Window* window) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(window);
    Push(close);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
  }
  // The host reads the window's events at most once a shown frame (1/70 s): wait past that, so
  // that each collection sees the events pushed before it, however soon after the last one.
  static std::vector<std::string> Collect(WindowHost& host) {
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    KeyQueue queue;
    host.CollectKeys(queue, 1);
    std::vector<std::string> keys;
    while (!queue.Empty()) keys.push_back(queue.Take());
    return keys;
  }
};

TEST_F(DummyVideo, OpensAWindowTitledWithTheProgramAtItsFirstSize) {
  std::unique_ptr<WindowHost> host = OpenHost();
  ASSERT_NE(host, nullptr);
  SDL_Window* window = host->Window();
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(window), "velmo-test");
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  // SDL's dummy screen is 1024x768; less the estimated frame (48, 8, 8, 8) that leaves 1008 x 712,
  // whose largest 4:3 is 948 x 711 (1x, 640 wide, is far from it).
  EXPECT_EQ(width, 948);
  EXPECT_EQ(height, 711);
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0U);
  EXPECT_NE(std::string(host->RenderPathName()), "");
  host->Close();
  host->Close();  // a second close does nothing
}

// VELMO_WINDOW_SIZE gives the first size as written (any shape), VELMO_FULLSCREEN starts in full
// screen; the picture keeps its 4:3 inside either.
TEST_F(DummyVideo, OpensAtTheSizeAskedForAndInFullScreenWhenAsked) {
  struct Case {
    std::optional<WindowSizeSetting> size;
    bool fullScreen;
    int width, height;
  };
  for (const Case& c : {Case{WindowSizeSetting{1000, 600}, false, 1000, 600}, Case{WindowSizeSetting{640, 480}, true, 640, 480},
                        Case{std::nullopt, true, 948, 711}}) {
    std::string why;
    std::unique_ptr<WindowHost> host = WindowHost::Create(why);
    ASSERT_NE(host, nullptr) << why;
    Settings settings;
    settings.windowSize = c.size;
    settings.fullScreen = c.fullScreen;
    host->UseWindowSettings(settings);
    host->Open("velmo-test");
    const Uint32 flags = SDL_GetWindowFlags(host->Window());
    EXPECT_EQ((flags & SDL_WINDOW_FULLSCREEN) != 0, c.fullScreen) << c.width << "x" << c.height;
    if (!c.fullScreen) {
      int width = 0, height = 0;
      SDL_GetWindowSize(host->Window(), &width, &height);
      EXPECT_EQ(width, c.width);
      EXPECT_EQ(height, c.height);
    }
  }
}

TEST_F(DummyVideo, HandsOverKeysInTheOrderTheyWereTyped) {
  std::unique_ptr<WindowHost> host = OpenHost();
  ASSERT_NE(host, nullptr);
  PushText("a");
  PushKey(SDLK_a);  // the press behind the text gives nothing more
  PushKey(SDLK_UP);
  PushText("b");
  PushKey(SDLK_RETURN);
  PushKey(SDLK_c, KMOD_LCTRL);
  EXPECT_EQ(Collect(*host), (std::vector<std::string>{"a", ExtendedKey(72), "b", "\r", "\x03"}));
}

// SDL sends the text a press types after the press: with Alt or Ctrl the press is the PC's key
// and its text no second key (Alt+Q and then q would end velmo3); AltGr's text is the key.
TEST_F(DummyVideo, AltAndCtrlWithACharacterGiveThePcsKeyAndNotTheText) {
  std::unique_ptr<WindowHost> host = OpenHost();
  ASSERT_NE(host, nullptr);
  PushKey(SDLK_q, KMOD_LALT);
  PushText("q");
  PushKey(SDLK_1, KMOD_LCTRL);  // the PC gives no key for Ctrl+1
  PushText("1");
  PushKey(SDLK_q, KMOD_MODE);
  PushText("@");
  PushKey(SDLK_q);
  PushText("q");
  EXPECT_EQ(Collect(*host), (std::vector<std::string>{ExtendedKey(16), "@", "q"}));
}

TEST_F(DummyVideo, KeepsAltEnterAndCtrlF5AndSavesNumberedScreenshotsOfTheVisiblePage) {
  const std::string folder = testing::MakeTempDirectory("window-screenshot");
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  {
    std::unique_ptr<WindowHost> host = OpenHost();
    ASSERT_NE(host, nullptr);
    Display display;
    VisiblePicture picture;
    display.SetMode(*FindMode(12));
    display.FillRect(0, 0, 639, 15, 1);
    PushKey(SDLK_RETURN, KMOD_LALT);
    PushKey(SDLK_F5, KMOD_LCTRL);
    EXPECT_TRUE(Collect(*host).empty());
    EXPECT_NE(SDL_GetWindowFlags(host->Window()) & SDL_WINDOW_FULLSCREEN, 0U);
    host->Show(testing::PictureOf(picture, display));
    PushKey(SDLK_F5, KMOD_RCTRL);
    Collect(*host);
    host->Show(testing::PictureOf(picture, display));
  }
  std::filesystem::current_path(previous);
  for (const char* name : {"velmo-test-001.png", "velmo-test-002.png"}) {
    const IndexedImage image = testing::ReadIndexedPng(folder + "/" + name);
    ASSERT_EQ(image.width, 640) << name;
    ASSERT_EQ(image.height, 480) << name;
    EXPECT_EQ(image.pixels[0], 1) << name;
    EXPECT_EQ(image.pixels[16 * 640], 0) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(folder + "/velmo-test-003.png"));
}

TEST_F(DummyVideo, TheCloseButtonEndsTheProgramWithStatusZero) {
  std::string why;
  std::unique_ptr<WindowHost> host = WindowHost::Create(why);
  ASSERT_NE(host, nullptr) << why;
  WindowHost* window = host.get();
  Machine machine("velmo-test", std::move(host), Settings{});
  MachineBinding binding(machine);
  PushCloseButton(window->Window());
  const int status = RunOnMachine(machine, [] {
    for (;;) PollKey();  // a program that never gets its key
  });
  EXPECT_EQ(status, 0);
}

// The run ends as EndProgram would, at the machine's next look, with status 1 and the message.
TEST_F(DummyVideo, AQuitNoCloseButtonAskedForIsALostDisplayAndEndsWithStatusOne) {
  ClearEndRequest();
  std::string why;
  std::unique_ptr<WindowHost> host = WindowHost::Create(why);
  ASSERT_NE(host, nullptr) << why;
  Machine machine("velmo-test", std::move(host), Settings{});
  MachineBinding binding(machine);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  ::testing::internal::CaptureStderr();
  const int status = RunOnMachine(machine, [] {
    for (;;) PollKey();  // a program that never gets its key
  });
  const std::string errors = ::testing::internal::GetCapturedStderr();
  ClearEndRequest();
  EXPECT_EQ(status, 1);
  EXPECT_NE(errors.find("velmo-test: the display server went away"), std::string::npos) << errors;
}

struct PathCase {
  const char* name;
  RenderPath path;
};

void PrintTo(const PathCase& testCase, std::ostream* out) { *out << testCase.name; }

class PresentPaths : public DummyVideo, public ::testing::WithParamInterface<PathCase> {};

// Mode 12 with four coloured quarters: the window shows them at the window's scale, and a
// later change of one quarter shows too.
TEST_P(PresentPaths, ShowTheVisiblePageScaledIntoTheWindow) {
  std::unique_ptr<WindowHost> host = OpenHost(GetParam().path);
  ASSERT_NE(host, nullptr);
  Display display;
  VisiblePicture picture;
  display.SetMode(*FindMode(12));
  display.FillRect(0, 0, 319, 239, 1);
  display.FillRect(320, 0, 639, 239, 4);
  display.FillRect(0, 240, 319, 479, 14);
  host->Show(testing::PictureOf(picture, display));
  SDL_Surface* surface = SDL_GetWindowSurface(host->Window());
  ASSERT_NE(surface, nullptr);
  const auto colourAt = [&](double fx, double fy) {
    const int x = static_cast<int>(fx * surface->w);
    const int y = static_cast<int>(fy * surface->h);
    Uint8 r = 0, g = 0, b = 0;
    const Uint32 pixel = static_cast<const Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x];
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    return Rgb{r, g, b};
  };
  EXPECT_EQ(colourAt(0.25, 0.25), testing::kVgaDefaultPalette[1]);
  EXPECT_EQ(colourAt(0.75, 0.25), testing::kVgaDefaultPalette[4]);
  EXPECT_EQ(colourAt(0.25, 0.75), testing::kVgaDefaultPalette[14]);
  EXPECT_EQ(colourAt(0.75, 0.75), testing::kVgaDefaultPalette[0]);

  display.FillRect(320, 240, 639, 479, 15);
  SDL_Delay(20);  // past the 70 Hz pace
  host->Show(testing::PictureOf(picture, display));
  EXPECT_EQ(colourAt(0.75, 0.75), testing::kVgaDefaultPalette[15]);
  EXPECT_EQ(colourAt(0.25, 0.25), testing::kVgaDefaultPalette[1]);
}

// The text mode's 720 dots across 1280 pixels and its 400 lines down 960. A row of horizontal
// lines (0xC4, on scan line 7) stays one unbroken line across all 80 cells, full white on the
// window row inside that scan line, with the window rows inside the scan lines above and below
// it the background's blue. A row of left half blocks (0xDD: dots 0-3 lit, 4-8 not) shows each
// cell's 16 pixels as 7 crisp white ones, one blended on the dots' edge, 8 crisp blue ones.
TEST_P(PresentPaths, ShowTheTextModesNineDotCellsSharplyAtTwiceTheSize) {
  std::unique_ptr<WindowHost> host = OpenHost(GetParam().path);
  ASSERT_NE(host, nullptr);
  SDL_SetWindowSize(host->Window(), 1280, 960);
  Collect(*host);
  Display display;
  VisiblePicture picture;
  testing::DrawLineAndHalfBlockRows(display);
  SDL_Delay(20);
  host->Show(testing::PictureOf(picture, display));
  SDL_Surface* surface = SDL_GetWindowSurface(host->Window());
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->w, 1280);
  ASSERT_EQ(surface->h, 960);
  const auto colourAt = [&](int x, int y) { return testing::SurfaceColour(*surface, x, y); };
  // Scan line 7 of text row 5 is picture line 71, window rows 170.4 to 172.8.
  for (int x = 0; x < 1280; ++x) {
    ASSERT_EQ(colourAt(x, 171), testing::kVgaDefaultPalette[15]) << "the line at x " << x;
    ASSERT_EQ(colourAt(x, 169), testing::kVgaDefaultPalette[1]) << "above it at x " << x;
    ASSERT_EQ(colourAt(x, 173), testing::kVgaDefaultPalette[1]) << "below it at x " << x;
  }
  // Scan line 8 of text row 10 is picture line 152, window rows 364.8 to 367.2.
  for (int x = 0; x < 1280; ++x) {
    if (x % 16 == 7) continue;
    ASSERT_EQ(colourAt(x, 366), testing::kVgaDefaultPalette[x % 16 < 7 ? 15 : 1]) << "the half blocks at x " << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, PresentPaths,
                         ::testing::Values(PathCase{"Surface", RenderPath::kSurface},
                                           PathCase{"Renderer", RenderPath::kRenderer}),
                         testing::CaseName());

}  // namespace
}  // namespace velmo
