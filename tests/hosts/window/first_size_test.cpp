// The window's first size: the largest whole multiple of 640x480 whose window, with the frame the
// window manager puts around it, fits the usable area of the screen; worked out on sizes and
// frames written here, and seen for real on Xvfb with a window manager.
#include <gtest/gtest.h>

#include <regex>

#include "hosts/window/first_size.h"
#include "test_support.h"
#include "window_test_support.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;

struct FactorCase {
  std::string name;
  SDL_Rect area;
  WindowFrame frame;
  int factor;
};

class FirstSizeFactorTest : public ::testing::TestWithParam<FactorCase> {};

TEST_P(FirstSizeFactorTest, IsTheLargestThatFitsWithItsFrame) {
  EXPECT_EQ(FirstSizeFactor(GetParam().area, GetParam().frame), GetParam().factor);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FirstSizeFactorTest,
    ::testing::Values(
        // 3x is 1920x1440: the screen's whole height, so any title bar pushes it to 2x.
        FactorCase{"QuadHdWithATitleBar", {0, 0, 2560, 1440}, {20, 1, 5, 1}, 2},
        FactorCase{"QuadHdWithoutAFrame", {0, 0, 2560, 1440}, {}, 3},
        FactorCase{"ExactlyTwiceWithATitleBar", {0, 0, 1280, 960}, {20, 1, 5, 1}, 1},
        FactorCase{"ExactlyTwiceWithoutAFrame", {0, 0, 1280, 960}, {}, 2},
        // 1282 x 985 within 1300 x 1000.
        FactorCase{"TwiceWithRoomForTheFrame", {0, 0, 1300, 1000}, {20, 1, 5, 1}, 2},
        FactorCase{"FullHdLessAPanel", {0, 32, 1920, 1048}, {37, 0, 0, 0}, 2},
        FactorCase{"UltraHdWithTheEstimate", {0, 0, 3840, 2160}, kEstimatedFrame, 4},
        FactorCase{"SideBordersDecideTheWidth", {0, 0, 1924, 2000}, {10, 3, 3, 3}, 2},
        // Never below 1x, whatever the screen: whole rows and columns would be lost.
        FactorCase{"ASmallerScreenStillOnce", {0, 0, 800, 500}, {30, 2, 2, 2}, 1},
        FactorCase{"NoUsableAreaStillOnce", {0, 0, 0, 0}, {}, 1}),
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
};

class WindowManagerTest : public ::testing::TestWithParam<ScreenCase> {};

// Under openbox: the window, frame included, lies on the screen, and at the largest whole factor
// that allows it, as worked out here from the frame the window manager reports.
TEST_P(WindowManagerTest, TheFirstSizeIsTheLargestWholeFactorThatFitsFrameIncluded) {
  if (!testing::live::CommandExists("Xvfb") || !testing::live::CommandExists("openbox") ||
      !testing::live::CommandExists("xprop")) {
    GTEST_SKIP() << "needs Xvfb, openbox and xprop";
  }
  const ScreenCase& screen = GetParam();
  testing::live::XvfbServer server(std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x24");
  const std::string folder = testing::MakeTempDirectory("first-size-" + screen.name);
  testing::live::ChildProcess manager("/usr/bin/openbox", {folder, {{"DISPLAY", server.Display()}}, false});
  ASSERT_TRUE(testing::WaitUntil(
      [&] {
        return testing::live::RunOnDisplay(server.Display(), "xprop -root _NET_SUPPORTING_WM_CHECK").output.find("window id") !=
               std::string::npos;
      },
      testing::kPatience, 50ms))
      << "openbox never said it manages the screen";
  testing::live::ChildProcess program(testing::live::Binary("velmo1"),
                                      {folder, {{"DISPLAY", server.Display()}, {"VELMO_HOST", "window"}}, false});
  const std::string window = testing::live::FindWindow(server.Display(), "velmo1");
  ASSERT_FALSE(window.empty()) << program.StandardError();
  // The largest factor that fits with the frame the window manager reports.
  const auto factorFor = [&](const SeenWindow& frame) {
    int factor = 1;
    while (640 * (factor + 1) + frame.left + frame.right <= screen.width &&
           480 * (factor + 1) + frame.top + frame.bottom <= screen.height) {
      ++factor;
    }
    return factor;
  };
  // The size settles after the first present, once the frame is measured: awaited, and what was
  // last seen checked.
  std::optional<SeenWindow> seen;
  testing::WaitUntil(
      [&] {
        seen = Look(server.Display(), window);
        return seen && seen->width == 640 * factorFor(*seen) && seen->height == 480 * factorFor(*seen) &&
               seen->x - seen->left >= 0 && seen->y - seen->top >= 0 &&
               seen->x + seen->width + seen->right <= screen.width && seen->y + seen->height + seen->bottom <= screen.height;
      },
      testing::kPatience, 50ms);
  ASSERT_TRUE(seen) << "no frame extents from the window manager";
  const int factor = factorFor(*seen);
  EXPECT_EQ(seen->width, 640 * factor);
  EXPECT_EQ(seen->height, 480 * factor);
  EXPECT_GE(seen->x - seen->left, 0);
  EXPECT_GE(seen->y - seen->top, 0);
  EXPECT_LE(seen->x + seen->width + seen->right, screen.width);
  EXPECT_LE(seen->y + seen->height + seen->bottom, screen.height) << "the bottom of the frame is off the screen";
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowManagerTest,
                         ::testing::Values(ScreenCase{"QuadHd", 2560, 1440}, ScreenCase{"ExactlyTwice", 1280, 960},
                                           // Where only the measured frame, not the estimate, allows 2x.
                                           ScreenCase{"TwiceWithRoomForTheFrame", 1300, 1000}),
                         testing::CaseName());

}  // namespace
}  // namespace velmo
