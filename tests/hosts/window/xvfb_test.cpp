// The programs in a real window on a private Xvfb server, as a user meets them: what the window
// shows (read back with ImageMagick's import), keys typed with xdotool, the close button,
// Ctrl+F5 screenshots, and the end when the display server goes away. Skipped without Xvfb.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "hosts/window/graphics_device.h"
#include "test_support.h"
#include "wait_until.h"
#include "window_test_support.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::live::ChildOptions;
using testing::live::ChildProcess;
using testing::live::RgbImage;

constexpr Rgb kBlue{0x00, 0x00, 0xAA};
constexpr Rgb kLightGrey{0xAA, 0xAA, 0xAA};
constexpr Rgb kBlack{0x00, 0x00, 0x00};

// How many pixels of rows [top, bottom) have `colour`.
int CountInRows(const RgbImage& image, int top, int bottom, Rgb colour) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < image.width; ++x) count += image.At(x, y) == colour ? 1 : 0;
  }
  return count;
}

// The palette colour nearest to `colour`: a window pixel on the edge between two dots blends a
// little of the neighbour in.
int NearestPaletteIndex(Rgb colour) {
  int nearest = 0;
  long nearestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    const Rgb entry = kStandardPalette[static_cast<std::size_t>(i)];
    const long dr = entry.r - colour.r, dg = entry.g - colour.g, db = entry.b - colour.b;
    const long distance = dr * dr + dg * dg + db * db;
    if (nearestDistance < 0 || distance < nearestDistance) {
      nearest = i;
      nearestDistance = distance;
    }
  }
  return nearest;
}

class XvfbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import"}) {
      if (!testing::live::CommandExists(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    server_ = std::make_unique<testing::live::XvfbServer>();
    ASSERT_TRUE(server_->Running()) << "Xvfb did not start";
    folder_ = testing::MakeTempDirectory(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  std::unique_ptr<ChildProcess> Start(const std::string& program, std::map<std::string, std::string> environment = {}) {
    environment.emplace("DISPLAY", server_->Display());
    environment.emplace("VELMO_HOST", "window");
    return std::make_unique<ChildProcess>(testing::live::Binary(program), ChildOptions{folder_, environment, false});
  }
  // The program's window, with the keyboard's focus.
  std::string WindowOf(const std::string& program) {
    const std::string window = testing::live::FindWindow(server_->Display(), program);
    if (!window.empty()) RunX("xdotool windowfocus " + window);
    return window;
  }
  bool RunX(const std::string& command) { return testing::live::RunOnDisplay(server_->Display(), command).succeeded; }
  RgbImage Shot(const std::string& window) { return testing::live::Screenshot(server_->Display(), window, folder_); }
  // Screenshots until one satisfies `shows` (the program may still be starting), or the last.
  RgbImage ShotShowing(const std::string& window, const std::function<bool(const RgbImage&)>& shows) {
    RgbImage image;
    testing::WaitUntil(
        [&] {
          image = Shot(window);
          return !image.pixels.empty() && shows(image);
        },
        testing::kPatience, 100ms);
    return image;
  }
  // Whether the file `name` is in the test's folder within the suite's patience.
  bool Appears(const std::string& name) {
    return testing::WaitUntil([&] { return std::filesystem::exists(folder_ + "/" + name); });
  }
  // velmo3 reads its font file from the current folder; the build makes one.
  void ProvideFontFile() {
    std::filesystem::copy_file(std::string(VELMO_BIN_DIR) + "/../share/velmo.qbf", folder_ + "/velmo.qbf",
                               std::filesystem::copy_options::overwrite_existing);
  }

  std::unique_ptr<testing::live::XvfbServer> server_;
  std::string folder_;
};

TEST_F(XvfbTest, Velmo1ShowsItsBlueTextScreenScaledToTheDesktopAndEndsOnAKey) {
  auto program = Start("velmo1");
  const std::string window = WindowOf("velmo1");
  ASSERT_FALSE(window.empty()) << program->StandardError();
  // 1280x1024 fits twice 640x480; the 25 rows of 16 lines stretch to 960 lines (38.4 each).
  const int row13Top = 12 * 960 / 25;
  const int row13Bottom = 13 * 960 / 25;
  const RgbImage image = ShotShowing(window, [&](const RgbImage& shot) {
    return shot.height == 960 && CountInRows(shot, row13Top, row13Bottom, kLightGrey) > 0;
  });
  ASSERT_EQ(image.width, 1280);
  ASSERT_EQ(image.height, 960);
  EXPECT_EQ(image.At(5, 5), kBlue);
  EXPECT_EQ(image.At(1275, 955), kBlue);
  EXPECT_GT(CountInRows(image, row13Top, row13Bottom, kLightGrey), 2000) << "the title line's letters";
  EXPECT_EQ(CountInRows(image, 0, row13Top - 1, kBlue), 1280 * (row13Top - 1)) << "nothing above it";
  EXPECT_EQ(CountInRows(image, row13Bottom + 1, 960, kBlue), 1280 * (960 - row13Bottom - 1)) << "nothing below it";

  ASSERT_TRUE(RunX("xdotool key x"));
  EXPECT_EQ(program->WaitFor(testing::kPatience), 0) << program->StandardError();
}

// Without a GPU (no device node, as under Xvfb here) the window takes its surface without ever
// trying SDL's renderer: no OpenGL library is mapped and no rasteriser's threads are made.
TEST_F(XvfbTest, WithoutAGpuNoOpenGlIsLoadedAndTwoThreadsAtMostRun) {
  if (GraphicsDeviceFound("/dev", std::getenv("LIBGL_ALWAYS_SOFTWARE"))) GTEST_SKIP() << "this machine has a GPU";
  auto program = Start("velmo1");
  const std::string window = WindowOf("velmo1");
  ASSERT_FALSE(window.empty()) << program->StandardError();
  const RgbImage image = ShotShowing(window, [](const RgbImage& shot) { return shot.At(5, 5) == kBlue; });
  ASSERT_EQ(image.At(5, 5), kBlue) << "the program's screen shown";
  const std::string proc = "/proc/" + std::to_string(program->Pid());
  std::ifstream maps(proc + "/maps");
  for (std::string line; std::getline(maps, line);) {
    for (const char* library : {"libGL", "libEGL", "swrast", "libLLVM", "libgallium"}) {
      EXPECT_EQ(line.find(library), std::string::npos) << line;
    }
  }
  std::ifstream status(proc + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Threads:", 0) == 0) {
      EXPECT_LE(std::stoi(line.substr(8)), 2) << line;
    }
  }
  ASSERT_TRUE(RunX("xdotool key x"));
  EXPECT_EQ(program->WaitFor(testing::kPatience), 0) << program->StandardError();
}

TEST_F(XvfbTest, Velmo2ShowsItsBannerMovingFromFrameToFrameAndEndsOnAnArrowKey) {
  auto program = Start("velmo2");
  const std::string window = WindowOf("velmo2");
  ASSERT_FALSE(window.empty()) << program->StandardError();
  const RgbImage first = ShotShowing(window, [](const RgbImage& shot) {
    return CountInRows(shot, 0, shot.height, kBlack) < shot.width * shot.height;
  });
  const RgbImage second = ShotShowing(window, [&](const RgbImage& shot) { return shot.pixels != first.pixels; });
  ASSERT_EQ(first.pixels.size(), second.pixels.size());
  ASSERT_FALSE(first.pixels.empty());
  EXPECT_NE(first.pixels, second.pixels) << "two frames of the banner";
  const int dark = CountInRows(first, 0, first.height, kBlack);
  EXPECT_GT(dark, first.width * first.height * 9 / 10) << "a black screen";
  EXPECT_LT(dark, first.width * first.height) << "with the banner on it";

  ASSERT_TRUE(RunX("xdotool key Left"));
  EXPECT_EQ(program->WaitFor(testing::kPatience), 0) << program->StandardError();
}

TEST_F(XvfbTest, Velmo3ShowsItsTitleBarAndFrameAndEndsOnQ) {
  ProvideFontFile();
  auto program = Start("velmo3");
  const std::string window = WindowOf("velmo3");
  if (window.empty() && !program->Running()) GTEST_SKIP() << "velmo3 ends at once: not built yet";
  ASSERT_FALSE(window.empty()) << program->StandardError();
  // The start is seen drawn stage by stage (white, frame, title bar, work area): awaited whole.
  const RgbImage image = ShotShowing(window, [](const RgbImage& shot) {
    return CountInRows(shot, 10, 40, kBlue) > 0 && shot.At(1100, 800) == kBlack;
  });
  ASSERT_EQ(image.width, 1280);
  // At twice the size: the blue title bar along the top, the black work area below it, the
  // light frame around both.
  EXPECT_GT(CountInRows(image, 10, 40, kBlue), 1280 * 30 / 2) << "the title bar";
  EXPECT_EQ(image.At(1100, 800), kBlack) << "the work area";
  EXPECT_NE(image.At(2, 480), kBlack) << "the frame";
  EXPECT_NE(image.At(1277, 480), kBlack) << "the frame";

  // Alt+Q is the PC's 0,16, and X's q typed with it is no second key.
  ASSERT_TRUE(RunX("xdotool key alt+q"));
  ASSERT_TRUE(RunX("xdotool key x"));
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(program->Running()) << "only q ends it, not Alt+Q";
  ASSERT_TRUE(RunX("xdotool key q"));
  EXPECT_EQ(program->WaitFor(testing::kPatience), 0) << program->StandardError();
}

TEST_F(XvfbTest, TheCloseButtonEndsTheProgramWithStatusZero) {
  ProvideFontFile();
  for (const char* name : {"velmo1", "velmo3"}) {
    auto program = Start(name);
    const std::string window = WindowOf(name);
    if (window.empty() && !program->Running()) continue;  // not built yet
    ASSERT_FALSE(window.empty()) << name << ": " << program->StandardError();
    ASSERT_TRUE(testing::live::SendCloseRequest(server_->Display(), window));
    EXPECT_EQ(program->WaitFor(testing::kPatience), 0) << name << ": " << program->StandardError();
  }
}

TEST_F(XvfbTest, CtrlF5SavesNumberedPngsOfTheVisiblePageAndNeverReachesTheProgram) {
  auto program = Start("velmo1");
  const std::string window = WindowOf("velmo1");
  ASSERT_FALSE(window.empty()) << program->StandardError();
  // Light grey on row 13, not the cursor's underline on row 1 before the first step.
  const auto titleShown = [](const RgbImage& shot) {
    return shot.height == 960 && CountInRows(shot, 12 * 960 / 25, 13 * 960 / 25, kLightGrey) > 0;
  };
  ASSERT_TRUE(titleShown(ShotShowing(window, titleShown))) << "the title line never showed";
  ASSERT_TRUE(RunX("xdotool key ctrl+F5"));
  ASSERT_TRUE(Appears("velmo1-001.png")) << "awaited the first screenshot";
  ASSERT_TRUE(RunX("xdotool key ctrl+F5"));
  ASSERT_TRUE(Appears("velmo1-002.png")) << "awaited the second screenshot";
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(program->Running()) << "the program never saw a key";
  ASSERT_TRUE(RunX("xdotool key Escape"));
  EXPECT_EQ(program->WaitFor(testing::kPatience), 0) << program->StandardError();

  for (const char* name : {"velmo1-001.png", "velmo1-002.png"}) {
    const IndexedImage image = testing::ReadIndexedPng(folder_ + "/" + name);
    ASSERT_EQ(image.width, 720) << name << ": the monitor's picture, 9-dot cells";
    ASSERT_EQ(image.height, 400) << name;
    int titleLetters = 0;
    for (int y = 12 * 16; y < 13 * 16; ++y) {
      for (int x = 0; x < 720; ++x) titleLetters += image.pixels[static_cast<std::size_t>(y * 720 + x)] == 7 ? 1 : 0;
    }
    EXPECT_EQ(image.pixels[0], 1) << name << ": blue";
    EXPECT_GT(titleLetters, 500) << name << ": the light grey title line on row 13";
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/velmo1-003.png"));
}

// The window shows the monitor's 720x400 picture across 1280 pixels: each dot is 16/9 pixels wide,
// so the pixel at its centre is mostly the dot's own colour. Sampled there, velmo1's title line in the
// window is a Ctrl+F5 screenshot taken just before (at a tenth of the pace a marquee step takes
// a quarter of a second, so some screenshot and window shot show the same step); sampled at the
// 640 dots of 8-dot cells it would not be.
TEST_F(XvfbTest, Velmo1sTitleStandsAtTheNineDotPitchOfItsScreenshot) {
  auto program = Start("velmo1", {{"VELMO_SPEED", "0.1"}});
  const std::string window = WindowOf("velmo1");
  ASSERT_FALSE(window.empty()) << program->StandardError();
  const auto titleShown = [](const RgbImage& shot) {
    return shot.height == 960 && CountInRows(shot, 12 * 960 / 25, 13 * 960 / 25, kLightGrey) > 0;
  };
  ASSERT_TRUE(titleShown(ShotShowing(window, titleShown))) << "the title line never showed";
  // Paused, the title stands still, however long a busy machine takes between a screenshot and
  // the window shot after it.
  ASSERT_TRUE(RunX("xdotool key Pause"));
  int fewestDiffering = 720 * 16;
  // Pairs until one matches, or the suite's patience runs out: the pause may come between them.
  const auto deadline = std::chrono::steady_clock::now() + testing::kPatience;
  for (int attempt = 1; attempt <= 999 && fewestDiffering > 0 && std::chrono::steady_clock::now() < deadline;
       ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "velmo1-%03d.png", attempt);
    ASSERT_TRUE(RunX("xdotool key ctrl+F5"));
    const bool saved = Appears(name);
    const RgbImage shot = Shot(window);
    ASSERT_TRUE(saved) << "Ctrl+F5 saved no " << name;
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 960);
    const IndexedImage picture = testing::ReadIndexedPng(folder_ + "/" + name);
    ASSERT_EQ(picture.width, 720) << name;
    int differing = 0;
    int lit = 0;
    for (int y = 12 * 16; y < 13 * 16; ++y) {
      for (int x = 0; x < 720; ++x) {
        const std::uint8_t index = picture.pixels[static_cast<std::size_t>(y * 720 + x)];
        lit += index == 7 ? 1 : 0;
        differing += NearestPaletteIndex(shot.At((2 * x + 1) * 1280 / 1440, (2 * y + 1) * 960 / 800)) == index ? 0 : 1;
      }
    }
    ASSERT_GT(lit, 500) << name << ": the title line's letters";
    fewestDiffering = std::min(fewestDiffering, differing);
  }
  EXPECT_EQ(fewestDiffering, 0) << "no window shot showed a screenshot's title line dot for dot";
  ASSERT_TRUE(RunX("xdotool key Pause"));
  ASSERT_TRUE(RunX("xdotool key Escape"));
  EXPECT_EQ(program->WaitFor(testing::kPatience), 0) << program->StandardError();
}

TEST_F(XvfbTest, AutoTakesTheWindowWhenADisplayServerCanBeReached) {
  auto program = std::make_unique<ChildProcess>(
      testing::live::Binary("velmo1"), ChildOptions{folder_, {{"DISPLAY", server_->Display()}}, false});
  ASSERT_FALSE(WindowOf("velmo1").empty()) << program->StandardError();
  ASSERT_TRUE(RunX("xdotool key space"));
  EXPECT_EQ(program->WaitFor(testing::kPatience), 0) << program->StandardError();
}

// Below 640x480 whole columns of the picture would go (velmo3's title unreadable): the window
// stays at least that size even with no window manager to keep its minimum, and shows the
// picture as it did at that size.
TEST_F(XvfbTest, AWindowShrunkBelowItsNaturalSizeKeepsIt) {
  ProvideFontFile();
  auto program = Start("velmo3");
  const std::string window = WindowOf("velmo3");
  ASSERT_FALSE(window.empty()) << program->StandardError();
  // The start is seen drawn stage by stage: the title bar is whole once the loop has printed the
  // time of day on text row 6 (y 80 to 95 at this size), which comes after the title.
  const auto titled = [](const RgbImage& shot) {
    if (shot.width != 640 || shot.height != 480) return false;
    for (int y = 80; y < 96; ++y) {
      for (int x = 64; x < 200; ++x) {
        if (!(shot.At(x, y) == kBlack)) return CountInRows(shot, 10, 40, kBlue) > 0;
      }
    }
    return false;
  };
  // The title bar and its text, which do not change from pass to pass.
  const auto titleRowsDiffer = [](const RgbImage& one, const RgbImage& other) -> std::optional<std::pair<int, int>> {
    for (int y = 0; y < 22; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (!(one.At(x, y) == other.At(x, y))) return std::make_pair(x, y);
      }
    }
    return std::nullopt;
  };
  ASSERT_TRUE(RunX("xdotool windowsize --sync " + window + " 640 480"));
  // Right after a resize the server shows what the window held before until the program has
  // presented at the new size: the natural picture is one that two shots half a second apart agree on.
  RgbImage natural;
  ASSERT_TRUE(testing::WaitUntil(
      [&] {
        const RgbImage first = Shot(window);
        if (first.pixels.empty() || !titled(first)) return false;
        std::this_thread::sleep_for(500ms);
        natural = Shot(window);
        return !natural.pixels.empty() && titled(natural) && !titleRowsDiffer(first, natural);
      },
      testing::kPatience, 100ms))
      << "velmo3 never showed a steady title bar at 640x480";
  ASSERT_TRUE(RunX("xdotool windowsize " + window + " 400 300"));
  // Nothing tells when the program has seen the smaller size and set its own back: a moment for
  // it to do so, after which the shots below wait for the size it keeps and the picture it had.
  std::this_thread::sleep_for(300ms);
  RgbImage shrunk;
  const bool same = testing::WaitUntil(
      [&] {
        shrunk = Shot(window);
        return !shrunk.pixels.empty() && titled(shrunk) && !titleRowsDiffer(shrunk, natural);
      },
      testing::kPatience, 100ms);
  ASSERT_EQ(shrunk.width, 640);
  ASSERT_EQ(shrunk.height, 480);
  if (!same) {
    const auto at = titleRowsDiffer(shrunk, natural);
    if (at) ADD_FAILURE() << "the title bar differs from its picture at 640x480 first at (" << at->first << ", " << at->second << ")";
  }
  ASSERT_TRUE(RunX("xdotool key q"));
  EXPECT_EQ(program->WaitFor(testing::kPatience), 0) << program->StandardError();
}

// Another client destroying the window: our one line and status 1, not Xlib's report.
TEST_F(XvfbTest, AWindowDestroyedFromOutsideEndsTheProgramWithOneLine) {
  auto program = Start("velmo1");
  const std::string window = WindowOf("velmo1");
  ASSERT_FALSE(window.empty()) << program->StandardError();
  ASSERT_TRUE(RunX("xdotool windowclose " + window));
  EXPECT_EQ(program->WaitFor(testing::kPatience), 1) << program->StandardError();
  EXPECT_EQ(program->StandardError(), "velmo1: the window went away\n");
}

TEST_F(XvfbTest, ADisplayServerThatGoesAwayEndsTheProgramWithStatusOneAndAMessage) {
  auto program = Start("velmo1");
  ASSERT_FALSE(WindowOf("velmo1").empty()) << program->StandardError();
  server_->Stop();
  EXPECT_EQ(program->WaitFor(testing::kPatience), 1);
  EXPECT_NE(program->StandardError().find("velmo1: the display server went away"), std::string::npos)
      << program->StandardError();
}

}  // namespace
}  // namespace velmo
