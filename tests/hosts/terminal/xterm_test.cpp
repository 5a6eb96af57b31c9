// Pictures for real: the programs in xterm emulating a VT340 (sixel, with xterm's own limit on a
// picture's size) on a private Xvfb server, its window read back with ImageMagick's import. The
// border around the picture is black on xterm's white background. Skipped without xterm or Xvfb.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "test_support.h"
#include "wait_until.h"
#include "window_test_support.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::live::RgbImage;

// Sixel colours are given in percent, so 0xAA comes back as 0xAB: near is near enough.
bool Near(const Rgb& pixel, const Rgb& colour) {
  const auto near = [](int a, int b) { return a - b <= 3 && b - a <= 3; };
  return near(pixel.r, colour.r) && near(pixel.g, colour.g) && near(pixel.b, colour.b);
}

// The longest run of `colour` along any row: the title bar's width on the screen.
int LongestRun(const RgbImage& image, const Rgb& colour) {
  int longest = 0;
  for (int y = 0; y < image.height; ++y) {
    int run = 0;
    for (int x = 0; x < image.width; ++x) {
      run = Near(image.At(x, y), colour) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  return longest;
}

struct XtermCase {
  const char* name;
  const char* program;
  const char* geometry;
  const char* endKey;
  int shortestTitle;  // the blue title bar's width in screen pixels
  int longestTitle;
  bool fullHeight;  // the picture takes every row: the border is at its sides only
};

void PrintTo(const XtermCase& testCase, std::ostream* out) { *out << testCase.name; }

class Xterm : public ::testing::TestWithParam<XtermCase> {};

constexpr Rgb kTitleBlue{0x00, 0x00, 0xAA};
constexpr Rgb kBlack{0x00, 0x00, 0x00};

TEST_P(Xterm, ShowsThePictureItCanInABlackBorderAndEndsOnAKey) {
  const XtermCase& c = GetParam();
  for (const char* tool : {"Xvfb", "xterm", "xdotool", "import"}) {
    if (!testing::live::CommandExists(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  testing::live::XvfbServer server("1920x1200x24");
  ASSERT_TRUE(server.Running());
  const std::string folder = testing::MakeTempDirectory(std::string("xterm-") + c.name);
  std::filesystem::copy_file(std::string(VELMO_BIN_DIR) + "/../share/velmo.qbf", folder + "/velmo.qbf");
  const std::string command = "VELMO_HOST=terminal COLORTERM=truecolor TERM=xterm-256color " +
                              testing::live::Binary(c.program) + "; echo $? > status";
  testing::live::ChildProcess terminal(
      "/usr/bin/xterm", testing::live::ChildOptions{folder, {{"DISPLAY", server.Display()}, {"LC_ALL", "C.UTF-8"}}, false},
      {"-ti", "vt340", "-geometry", c.geometry, "-T", "velmo-xterm", "-e", "sh", "-c", command});
  const std::string window = testing::live::FindWindow(server.Display(), "velmo-xterm");
  ASSERT_FALSE(window.empty()) << terminal.StandardError();
  RgbImage image;
  const auto shown = [&] {
    const int title = LongestRun(image, kTitleBlue);
    return title >= c.shortestTitle && title <= c.longestTitle;
  };
  // Inside xterm's own margin of two pixels, the corners (or the middle of the sides) are the
  // monitor's black border, not xterm's white.
  const auto borderPoints = [&] {
    const int top = c.fullHeight ? image.height / 2 : 4;
    const int bottom = c.fullHeight ? image.height / 2 : image.height - 5;
    return std::vector<std::pair<int, int>>{{4, top}, {image.width - 5, top}, {4, bottom}, {image.width - 5, bottom}};
  };
  const auto bordered = [&] {
    for (const auto& [x, y] : borderPoints()) {
      if (!Near(image.At(x, y), kBlack)) return false;
    }
    return true;
  };
  // The title bar can show before the border around it is painted: both are awaited.
  testing::WaitUntil(
      [&] {
        image = testing::live::Screenshot(server.Display(), window, folder);
        return image.width > 10 && image.height > 10 && shown() && bordered();
      },
      testing::kPatience, 100ms);
  ASSERT_GT(image.width, 10) << "no screenshot of xterm's window";
  EXPECT_TRUE(shown()) << "title bar " << LongestRun(image, kTitleBlue) << " pixels wide, awaited "
                       << c.shortestTitle << " to " << c.longestTitle;
  for (const auto& [x, y] : borderPoints()) {
    const Rgb seen = image.At(x, y);
    EXPECT_TRUE(Near(seen, kBlack)) << "border at " << x << "," << y << ": awaited black, saw " << int{seen.r} << ","
                                    << int{seen.g} << "," << int{seen.b};
  }

  testing::live::RunOnDisplay(server.Display(), std::string("xdotool windowfocus ") + window + " key " + c.endKey);
  EXPECT_EQ(terminal.WaitFor(testing::kPatience), 0) << "xterm awaited to end after " << c.endKey;
  EXPECT_EQ(testing::ReadFile(folder + "/status"), "0\n");
}

// xterm's cells are 6x13 pixels and its pictures at most 1000x1000. At 160x60 velmo3's 640x480
// fits once (its title bar 640 pixels less its frame); at 80x25 (480x312 pixels) it does not, and
// half blocks show it, 4:3 in 80 columns. velmo1's text screen sits in its border at any size.
INSTANTIATE_TEST_SUITE_P(
    Cases, Xterm,
    ::testing::Values(XtermCase{"Velmo3Sixel160x60", "velmo3", "160x60", "q", 600, 640, false},
                      XtermCase{"Velmo3HalfBlocks80x25", "velmo3", "80x25", "q", 100, 470, true},
                      XtermCase{"Velmo1Text100x40", "velmo1", "100x40", "x", 0, 100000, false}),
    testing::CaseName());

}  // namespace
}  // namespace velmo
