// The window and panel frames, pixel by pixel: velmo3's own calls against a rule per region,
// small frames as pictures, and frames clipped at the screen's edge.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frames.h"
#include "graphics.h"
#include "test_support.h"

namespace velmo {
namespace {

constexpr int kBlack = 0, kBlue = 1, kGrey = 7, kDarkGrey = 8, kWhite = 15;
constexpr int kBackground = 3;  // what lies below a frame, so that any pixel it paints shows

using Rule = std::function<int(int x, int y)>;

// Checks every pixel of the screen against `rule`, reporting the first few that differ.
void ExpectScreen(const Display& display, const Rule& rule) {
  int differences = 0;
  for (int y = 0; y < display.Mode().height && differences < 5; ++y) {
    for (int x = 0; x < display.Mode().width && differences < 5; ++x) {
      if (display.PixelAt(x, y) != rule(x, y)) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << display.PixelAt(x, y) << ", expected " << rule(x, y);
        ++differences;
      }
    }
  }
}

void BeginOnBackground() {
  testing::EnterGraphicsMode(12);
  FillBox(0, 0, 639, 479, kBackground);
}

TEST(FramesTest, WindowOverTheWholeScreen) {
  testing::HeadlessMachine machine;
  BeginOnBackground();
  velmo3::DrawWindow(1, 1, 638, 478);
  ExpectScreen(machine.display(), [](int x, int y) {
    if (y == 479 || x == 639) return kBlack;  // the black edge, over the white at (0, 479) and (639, 0)
    if (y == 0 || x == 0) return kWhite;
    if (y == 478 || x == 638) return kDarkGrey;
    if (x >= 2 && x <= 636 && y >= 2 && y <= 19) return kBlue;  // the title bar
    return kGrey;  // the fill reaches every other pixel: its corner (-1, -1) is off the screen
  });
}

TEST(FramesTest, PanelBelowTheTitleBar) {
  testing::HeadlessMachine machine;
  BeginOnBackground();
  velmo3::DrawPanel(5, 24, 635, 475);
  ExpectScreen(machine.display(), [](int x, int y) {
    if (x < 4 || x > 636 || y < 23 || y > 476) return kBackground;
    const bool onOutline = (x >= 5 && x <= 635 && (y == 24 || y == 475)) || (y >= 24 && y <= 475 && (x == 5 || x == 635));
    if (onOutline && (y == 475 || x == 635)) return kWhite;  // the white covers (5, 475) and (635, 24)
    if (onOutline) return kBlack;
    return kGrey;
  });
}

// A picture of the screen's top-left corner: one character per pixel.
std::vector<std::string> Picture(const Display& display, int width, int height) {
  static constexpr char kSymbols[] = "kb?....gd......w";  // by colour index; '.' the background
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) row += kSymbols[display.PixelAt(x, y)];
    rows.push_back(row);
  }
  return rows;
}

TEST(FramesTest, SmallPanelAsAPicture) {
  testing::HeadlessMachine machine;
  BeginOnBackground();
  velmo3::DrawPanel(2, 2, 7, 5);
  EXPECT_EQ(Picture(machine.display(), 10, 8), (std::vector<std::string>{
                                                    "..........",
                                                    ".gggggggg.",
                                                    ".gkkkkkwg.",
                                                    ".gkggggwg.",
                                                    ".gkggggwg.",
                                                    ".gwwwwwwg.",
                                                    ".gggggggg.",
                                                    "..........",
                                                }));
}

TEST(FramesTest, SmallWindowAsAPicture) {
  testing::HeadlessMachine machine;
  BeginOnBackground();
  velmo3::DrawWindow(3, 3, 9, 22);
  std::vector<std::string> expected = {
      "............",
      ".gggggggggg.",  // y1 - 2: the fill reaches one pixel past the white edge
      ".gwwwwwwwwk.",  // y1 - 1: the white edge, black over it at the right
      ".gwggggggdk.",  // y1: grey between the edge and the title bar
  };
  expected.insert(expected.end(), 18, ".gwgbbbbgdk.");  // y1 + 1 to y1 + 18: the title bar to x2 - 2
  expected.insert(expected.end(), {
                                      ".gwdddddddk.",  // y2: dark grey from x1 to x2
                                      ".gkkkkkkkkk.",  // y2 + 1: black, over the white at the left
                                      "............",
                                  });
  EXPECT_EQ(Picture(machine.display(), 12, 25), expected);
}

TEST(FramesTest, FramesOffTheScreenAreClipped) {
  testing::HeadlessMachine machine;
  BeginOnBackground();
  velmo3::DrawWindow(-100, -100, -1, -1);  // only its black corner (0, 0) reaches the screen
  velmo3::DrawPanel(640, 480, 700, 500);   // only its grey margin's corner (639, 479)
  ExpectScreen(machine.display(), [](int x, int y) {
    if (x == 0 && y == 0) return kBlack;
    if (x == 639 && y == 479) return kGrey;
    return kBackground;
  });
}

}  // namespace
}  // namespace velmo
