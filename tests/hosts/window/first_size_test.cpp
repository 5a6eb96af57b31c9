// The window's first size: the largest 4:3 window (or a whole multiple of 640x480 within a tenth
// of it) that, with the frame the window manager puts around it, fits the usable area of the
// screen; worked out on sizes and frames written here, and seen for real on Xvfb with a window
// manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "hosts/window/first_size.h"
#include "test_support.h"
#include "window_test_support.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;

struct SizeCase {
  std::string name;
  SDL_Rect area;
  WindowFrame frame;
  WindowSize size;
};

class FirstSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FirstSizeTest, IsTheLargest4To3ThatFitsWithItsFrameOrAWholeFactorWithinATenth) {
  EXPECT_EQ(FirstSize(GetParam().area, GetParam().frame), GetParam().size);
}

// Worked out by hand: the room less the frame; the width the smaller of the room's and 4/3 of
// its height, at most 3840, down to a multiple of 4; 640k x 480k instead when 640k is at least
// nine tenths of that width.
INSTANTIATE_TEST_SUITE_P(
    Screens, FirstSizeTest,
    ::testing::Values(
        // Room 2558 x 1415: 1886 wide, 1884 by fours; 2x (1280) is far smaller.
        SizeCase{"QuadHdWithATitleBar", {0, 0, 2560, 1440}, {20, 1, 5, 1}, {1884, 1413}},
        SizeCase{"QuadHdWithoutAFrame", {0, 0, 2560, 1440}, {}, {1920, 1440}},
        // Room 1278 x 999: 1276 wide; 1x is half of it.
        SizeCase{"SxgaWithATitleBar", {0, 0, 1280, 1024}, {20, 1, 5, 1}, {1276, 957}},
        SizeCase{"ExactlyTwiceWithATitleBar", {0, 0, 1280, 960}, {20, 1, 5, 1}, {1244, 933}},
        SizeCase{"ExactlyTwiceWithoutAFrame", {0, 0, 1280, 960}, {}, {1280, 960}},
        // Room 1298 x 975: 1296 wide, and 1280 is within a tenth.
        SizeCase{"TwiceWithRoomForTheFrame", {0, 0, 1300, 1000}, {20, 1, 5, 1}, {1280, 960}},
        // Room 1920 x 1011: 1348 wide; 1280 is 95% of it.
        SizeCase{"FullHdLessAPanel", {0, 32, 1920, 1048}, {37, 0, 0, 0}, {1280, 960}},
        // Room 3824 x 2104: 2804 wide; 2560 is 91% of it.
        SizeCase{"UltraHdWithTheEstimate", {0, 0, 3840, 2160}, kEstimatedFrame, {2560, 1920}},
        // 1280 is 90.1% of 1420 but 89.9% of 1424.
        SizeCase{"JustWithinATenth", {0, 0, 1420, 1065}, {}, {1280, 960}},
        SizeCase{"JustPastATenth", {0, 0, 1424, 1068}, {}, {1424, 1068}},
        SizeCase{"WidthDownToAMultipleOfFour", {0, 0, 1003, 2000}, {}, {1000, 750}},
        // Room 1918 x 1987: the width decides, 1916.
        SizeCase{"SideBordersDecideTheWidth", {0, 0, 1924, 2000}, {10, 3, 3, 3}, {1916, 1437}},
        // Never larger than 6x, so a huge screen gets no window of gigabytes.
        SizeCase{"HugeScreen", {0, 0, 16000, 16000}, {}, {3840, 2880}},
        SizeCase{"HugeScreenWithTheEstimate", {0, 0, 16000, 16000}, kEstimatedFrame, {3840, 2880}},
        // Never below 1x, whatever the screen: whole rows and columns would be lost.
        SizeCase{"ASmallerScreenStillOnce", {0, 0, 800, 500}, {30, 2, 2, 2}, {640, 480}},
        SizeCase{"NoUsableAreaStillOnce", {0, 0, 0, 0}, {}, {640, 480}}),
    testing::CaseName());

TEST(CentredPlaceTest, CentresTheWindowWithItsFrameInTheUsableArea) {
  struct Case {
    SDL_Rect area;
    int width, height;
    WindowFrame frame;
    SDL_Point place;
  };
  for (const Case& c : {
           // (2560 - 1282) / 2 + 1, (1440 - 985) / 2 + 20
           Case{{0, 0, 2560, 1440}, 1280, 960, {20, 1, 5, 1}, {640, 247}},
           Case{{0, 0, 1280, 1024}, 1280, 960, {}, {0, 32}},
           // A panel above: the area starts at y 32.
           Case{{0, 32, 1920, 1048}, 1280, 960, {37, 0, 0, 0}, {320, 32 + 25 + 37}},
           // Too tall: its frame's top at the area's.
           Case{{100, 50, 700, 500}, 640, 480, {20, 1, 5, 1}, {100 + 29 + 1, 70}},
       }) {
    const SDL_Point place = CentredPlace(c.area, c.width, c.height, c.frame);
    EXPECT_EQ(place.x, c.place.x) << c.area.w << "x" << c.area.h;
    EXPECT_EQ(place.y, c.place.y) << c.area.w << "x" << c.area.h;
  }
}

// A window's place, size and frame as the X tools report them.
struct SeenWindow {
  int x = 0, y = 0, width = 0, height = 0;
  int left = 0, right = 0, top = 0, bottom = 0;
};

std::optional<int> Field(const std::string& text, const std::string& label) {
  std::smatch match;
  if (!std::regex_search(text, match, std::regex(label + R"(\s*(-?\d+))"))) return std::nullopt;
  return std::stoi(match[1]);
}

std::optional<SeenWindow> Look(const std::string& display, const std::string& window) {
  const std::string geometry = testing::live::RunOnDisplay(display, "xwininfo -id " + window).output;
  const std::string extents = testing::live::RunOnDisplay(display, "xprop -id " + window + " _NET_FRAME_EXTENTS").output;
  std::smatch frame;
  if (!std::regex_search(extents, frame, std::regex(R"(= (\d+), (\d+), (\d+), (\d+))"))) return std::nullopt;
  const auto x = Field(geometry, "Absolute upper-left X:"), y = Field(geometry, "Absolute upper-left Y:");
  const auto width = Field(geometry, "Width:"), height = Field(geometry, "Height:");
  if (!x || !y || !width || !height) return std::nullopt;
  return SeenWindow{*x, *y, *width, *height, std::stoi(frame[1]), std::stoi(frame[2]), std::stoi(frame[3]), std::stoi(frame[4])};
}

struct ScreenCase {
  std::string name;
  int width, height;
  std::optional<WindowSize> size;  // where openbox's frame makes no difference
};

class WindowManagerTest : public ::testing::TestWithParam<ScreenCase> {};

// `text` as one word of a command line that openbox splits as a shell would.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The rule as the user sees it, from the frame the window manager reports: the largest 4:3 size
// that fits with it (width by fours, at most 3840), or a whole factor within a tenth of it.
WindowSize Expected(int screenWidth, int screenHeight, const SeenWindow& seen) {
  int width = std::min({screenWidth - seen.left - seen.right, (screenHeight - seen.top - seen.bottom) * 4 / 3, 3840});
  width = std::max(640, width / 4 * 4);
  for (int factor = 6; factor >= 1; --factor) {
    if (640 * factor <= width && 640 * factor * 10 >= width * 9) width = 640 * factor;
  }
  return {width, width * 3 / 4};
}

// Under openbox: the window, frame included, lies on the screen, at the first size its frame
// allows.
TEST_P(WindowManagerTest, TheFirstSizeIsTheLargestThatFitsFrameIncluded) {
  if (!testing::live::CommandExists("Xvfb") || !testing::live::CommandExists("openbox") ||
      !testing::live::CommandExists("xprop")) {
    GTEST_SKIP() << "needs Xvfb, openbox and xprop";
  }
  const ScreenCase& screen = GetParam();
  testing::live::XvfbServer server(std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x24");
  const std::string folder = testing::MakeTempDirectory("first-size-" + screen.name);
  // openbox with a home of its own (it reads its settings and writes its log there) and its own
  // standard error. It claims the screen well before its event loop runs, and a window mapped in
  // between stays unmapped until some other event wakes it (while the program waits for the map
  // for ever), so the program starts only once openbox runs its start-up command, the last thing
  // it does before that loop.
  const std::string managerHome = folder + "/openbox";
  const std::string started = managerHome + "/started";
  ASSERT_TRUE(std::filesystem::create_directory(managerHome));
  testing::live::ChildProcess manager("/usr/bin/openbox",
                                      {managerHome, {{"DISPLAY", server.Display()}, {"HOME", managerHome}}, false},
                                      {"--startup", "touch " + ShellQuoted(started)});
  ASSERT_TRUE(testing::WaitUntil([&] { return std::filesystem::exists(started); }))
      << "openbox never ran its start-up command (" << started << " not made); it said: " << manager.StandardError();
  testing::live::ChildProcess program(testing::live::Binary("velmo1"),
                                      {folder, {{"DISPLAY", server.Display()}, {"VELMO_HOST", "window"}}, false});
  const std::string window = testing::live::FindWindow(server.Display(), "velmo1");
  ASSERT_FALSE(window.empty()) << "velmo1's window never became visible; velmo1 said: " << program.StandardError()
                               << "; openbox said: " << manager.StandardError();
  // The size settles after the first present, once the frame is measured: awaited, and what was
  // last seen checked.
  std::optional<SeenWindow> seen;
  testing::WaitUntil(
      [&] {
        seen = Look(server.Display(), window);
        return seen && (WindowSize{seen->width, seen->height}) == Expected(screen.width, screen.height, *seen) &&
               seen->x - seen->left >= 0 && seen->y - seen->top >= 0 &&
               seen->x + seen->width + seen->right <= screen.width && seen->y + seen->height + seen->bottom <= screen.height;
      },
      testing::kPatience, 50ms);
  ASSERT_TRUE(seen) << "no frame extents from the window manager";
  const WindowSize expected = Expected(screen.width, screen.height, *seen);
  EXPECT_EQ(seen->width, expected.width);
  EXPECT_EQ(seen->height, expected.height);
  if (screen.size) {
    EXPECT_EQ((WindowSize{seen->width, seen->height}), *screen.size);
  }
  EXPECT_GE(seen->x - seen->left, 0);
  EXPECT_GE(seen->y - seen->top, 0);
  EXPECT_LE(seen->x + seen->width + seen->right, screen.width);
  EXPECT_LE(seen->y + seen->height + seen->bottom, screen.height) << "the bottom of the frame is off the screen";
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowManagerTest,
                         ::testing::Values(ScreenCase{"QuadHd", 2560, 1440, {}}, ScreenCase{"Sxga", 1280, 1024, {}},
                                           ScreenCase{"ExactlyTwice", 1280, 960, {}},
                                           // Where only the measured frame, not the estimate, allows 2x.
                                           ScreenCase{"TwiceWithRoomForTheFrame", 1300, 1000, {{1280, 960}}},
                                           // The largest first size, and no larger: without the
                                           // bound, 7x (4480x3360). A screen no larger than that
                                           // needs, since a server's every pixel costs its start.
                                           ScreenCase{"Huge", 4800, 3600, {{3840, 2880}}}),
                         testing::CaseName());

}  // namespace
}  // namespace velmo
