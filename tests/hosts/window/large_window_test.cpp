// Windows larger than the renderer's textures may be: how far the GPU path magnifies the picture
// and how it draws the rest, and the picture both paths show in a window wider than 4096 pixels
// (on SDL's dummy video driver, whose renderer is the software one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "display/display.h"
#include "hosts/window/host.h"
#include "hosts/window/renderer_presenter.h"
#include "machine/key_queue.h"
#include "reference_values.h"
#include "test_support.h"
#include "window_surface.h"

namespace velmo {
namespace {

struct MagnificationCase {
  const char* name;
  int sourceWidth, sourceHeight, outputWidth, outputHeight, textureLimit;
  int width, height;
  bool smooth;
};

void PrintTo(const MagnificationCase& testCase, std::ostream* out) { *out << testCase.name; }

class MagnificationTest : public ::testing::TestWithParam<MagnificationCase> {};

TEST_P(MagnificationTest, TheSmallestWholeFactorsReachingTheOutputWithinTheLimit) {
  const MagnificationCase& c = GetParam();
  const Magnification m = MagnificationFor(c.sourceWidth, c.sourceHeight, c.outputWidth, c.outputHeight, c.textureLimit);
  EXPECT_EQ(m.width, c.width);
  EXPECT_EQ(m.height, c.height);
  EXPECT_EQ(m.smooth, c.smooth);
}

// Factors worked out by hand: ceil(output / source), at most floor(limit / source).
INSTANTIATE_TEST_SUITE_P(
    Cases, MagnificationTest,
    ::testing::Values(MagnificationCase{"TextModeAt1280x960", 720, 400, 1280, 960, 16384, 1440, 1200, true},
                      MagnificationCase{"GraphicsAtAWholeFactor", 640, 480, 1280, 960, 16384, 1280, 960, true},
                      MagnificationCase{"TextModeNarrowerThan720", 720, 400, 640, 480, 16384, 720, 800, true},
                      MagnificationCase{"GraphicsAtTheLimitExactly", 640, 480, 3840, 2880, 4096, 3840, 2880, true},
                      MagnificationCase{"NoLimit", 720, 400, 9000, 6750, 0, 9360, 6800, true},
                      MagnificationCase{"BothHeldBackByTheLimit", 720, 400, 9000, 6750, 4096, 3600, 4000, false},
                      MagnificationCase{"OnlyTheWidthHeldBack", 720, 400, 5000, 3750, 4096, 3600, 4000, false}),
    testing::CaseName());

SDL_RendererInfo Info(Uint32 flags, int maxWidth, int maxHeight) {
  SDL_RendererInfo info{};
  info.flags = flags;
  info.max_texture_width = maxWidth;
  info.max_texture_height = maxHeight;
  return info;
}

TEST(TextureLimitTest, IsTheSmallerSideSaidAndNoneForTheSoftwareRenderer) {
  EXPECT_EQ(TextureLimitOf(Info(SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE, 0, 0)), 0);
  EXPECT_EQ(TextureLimitOf(Info(SDL_RENDERER_ACCELERATED, 16384, 16384)), 16384);
  EXPECT_EQ(TextureLimitOf(Info(SDL_RENDERER_ACCELERATED, 8192, 4096)), 4096);
  EXPECT_EQ(TextureLimitOf(Info(SDL_RENDERER_ACCELERATED, 8192, 0)), 8192);
  EXPECT_EQ(TextureLimitOf(Info(SDL_RENDERER_ACCELERATED, 0, 0)), 4096);  // an unsaid limit is taken as 4096
}

struct PathCase {
  const char* name;
  RenderPath path;
};

void PrintTo(const PathCase& testCase, std::ostream* out) { *out << testCase.name; }

class LargeWindow : public ::testing::TestWithParam<PathCase> {
 protected:
  void SetUp() override { ::setenv("SDL_VIDEODRIVER", "dummy", 1); }
  void TearDown() override { ::unsetenv("SDL_VIDEODRIVER"); }
};

// 4320x3240: 6 pixels to a dot across, 8.1 down. A row of horizontal lines (0xC4, scan line 7 of
// text row 5: picture line 71, window rows 575.1 to 583.2) and a row of left half blocks (0xDD,
// scan line 8 of text row 10: picture line 152, window rows 1231.2 to 1239.3) whose cells are 54
// pixels: 24 white, 30 blue, every pixel crisp.
TEST_P(LargeWindow, ShowsTheTextModeAsSharplyAsAnyOther) {
  std::string why;
  std::unique_ptr<WindowHost> host = WindowHost::Create(why, GetParam().path);
  ASSERT_NE(host, nullptr) << why;
  host->Open("velmo-test");
  SDL_SetWindowSize(host->Window(), 4320, 3240);
  KeyQueue queue;
  host->CollectKeys(queue, 1);
  Display display;
  VisiblePicture picture;
  testing::DrawLineAndHalfBlockRows(display);
  SDL_Delay(20);
  host->Show(testing::PictureOf(picture, display));
  SDL_Surface* surface = SDL_GetWindowSurface(host->Window());
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->w, 4320);
  ASSERT_EQ(surface->h, 3240);
  const auto colourAt = [&](int x, int y) { return testing::SurfaceColour(*surface, x, y); };
  for (int x = 0; x < 4320; ++x) {
    ASSERT_EQ(colourAt(x, 579), testing::kVgaDefaultPalette[15]) << "the line at x " << x;
    ASSERT_EQ(colourAt(x, 570), testing::kVgaDefaultPalette[1]) << "above it at x " << x;
    ASSERT_EQ(colourAt(x, 587), testing::kVgaDefaultPalette[1]) << "below it at x " << x;
    ASSERT_EQ(colourAt(x, 1235), testing::kVgaDefaultPalette[x % 54 < 24 ? 15 : 1]) << "the half blocks at x " << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, LargeWindow,
                         ::testing::Values(PathCase{"Surface", RenderPath::kSurface},
                                           PathCase{"Renderer", RenderPath::kRenderer}),
                         testing::CaseName());

}  // namespace
}  // namespace velmo
