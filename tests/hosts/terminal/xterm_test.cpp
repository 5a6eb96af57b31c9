// Sixel pictures for real: velmo3 in xterm emulating a VT340 on a private Xvfb server, its
// window read back with ImageMagick's import. Skipped without xterm or Xvfb.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "test_support.h"
#include "window_test_support.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::live::RgbImage;

constexpr Rgb kBlue{0x00, 0x00, 0xAA};
constexpr Rgb kBlack{0x00, 0x00, 0x00};

// Sixel colours are given in percent, so 0xAA comes back as 0xAB: near is near enough.
int CountColour(const RgbImage& image, Rgb colour) {
  const auto near = [](int a, int b) { return a - b <= 2 && b - a <= 2; };
  int count = 0;
  for (const Rgb& pixel : image.pixels) {
    count += near(pixel.r, colour.r) && near(pixel.g, colour.g) && near(pixel.b, colour.b) ? 1 : 0;
  }
  return count;
}

TEST(XtermTest, Velmo3ShowsItsWindowAsASixelPictureAndEndsOnQ) {
  for (const char* tool : {"Xvfb", "xterm", "xdotool", "import"}) {
    if (!testing::live::CommandExists(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  testing::live::XvfbServer server;
  ASSERT_TRUE(server.Running());
  const std::string folder = testing::MakeTempDirectory("xterm-sixel");
  std::filesystem::copy_file(std::string(VELMO_BIN_DIR) + "/../share/velmo.qbf", folder + "/velmo.qbf");
  const std::string command = "VELMO_HOST=terminal " + testing::live::Binary("velmo3") + "; echo $? > status";
  testing::live::ChildProcess terminal(
      "/usr/bin/xterm", testing::live::ChildOptions{folder, {{"DISPLAY", server.Display()}}, false},
      {"-ti", "vt340", "-geometry", "100x40", "-T", "velmo-xterm", "-e", "sh", "-c", command});
  const std::string window = testing::live::FindWindow(server.Display(), "velmo-xterm");
  ASSERT_FALSE(window.empty()) << terminal.StandardError();
  // The 640x480 picture drawn in the terminal's own pixels: a blue title bar over a black work
  // area, far more pixels of both than half blocks of 100x40 cells could show sharply.
  RgbImage image;
  for (int i = 0; i < 100; ++i) {
    image = testing::live::Screenshot(server.Display(), window, folder);
    if (CountColour(image, kBlue) > 5000 && CountColour(image, kBlack) > 100000) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_GT(CountColour(image, kBlue), 5000) << "the title bar";
  EXPECT_GT(CountColour(image, kBlack), 100000) << "the work area";

  testing::live::RunOnDisplay(server.Display(), "xdotool windowfocus " + window + " key q");
  EXPECT_EQ(terminal.WaitFor(10s), 0);
  EXPECT_EQ(testing::ReadFile(folder + "/status"), "0\n") << "velmo3 ended with status 0";
}

}  // namespace
}  // namespace velmo
