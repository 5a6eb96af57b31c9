// Pictures that stay on the screen longer than one GIF frame can say (65535 hundredths, about
// 11 minutes): the recording keeps each for its whole time, continued by frames that change
// nothing, so every later frame still comes when it came.
#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "display/palette.h"
#include "recording/gif_recording_file.h"
#include "recording_gif_reader.h"
#include "test_support.h"

namespace velmo {
namespace {

using std::chrono::milliseconds;

struct LongStay {
  const char* name;
  long stayMilliseconds;             // how long the first picture stays, then the second 0.5 s
  std::vector<int> firstsDelays;     // the delays the first picture's frames carry, in order
};

void PrintTo(const LongStay& stay, std::ostream* out) { *out << stay.name; }

class LongStayTest : public ::testing::TestWithParam<LongStay> {};

IndexedImage Filled(std::uint8_t colour, int top, int height) {
  IndexedImage page{640, 480, std::vector<std::uint8_t>(640 * 480, 0)};
  for (int y = top; y < top + height; ++y) {
    for (int x = 0; x < 640; ++x) page.pixels[static_cast<std::size_t>(y * 640 + x)] = colour;
  }
  return page;
}

TEST_P(LongStayTest, KeepsThePictureForItsWholeTimeAndTheNextOneAfterIt) {
  const LongStay& stay = GetParam();
  const std::string path = testing::MakeTempDirectory("long-stay") + "/run.gif";
  const IndexedImage first = Filled(4, 0, 480);
  const IndexedImage second = Filled(14, 100, 8);
  {
    GifRecordingFile recorder(path);
    ASSERT_TRUE(recorder.Record(first, kStandardPalette, milliseconds(0)));
    ASSERT_TRUE(recorder.Record(second, kStandardPalette, milliseconds(stay.stayMilliseconds)));
    recorder.Finish(milliseconds(stay.stayMilliseconds + 500));
  }
  const testing::GifRead gif = testing::ReadGif(path);
  ASSERT_TRUE(gif.ok);
  ASSERT_EQ(gif.frames.size(), stay.firstsDelays.size() + 1);
  for (std::size_t i = 0; i < stay.firstsDelays.size(); ++i) {
    EXPECT_EQ(gif.frames[i].delayHundredths, stay.firstsDelays[i]) << "frame " << i;
    EXPECT_EQ(testing::ComposeFrames(gif, i).pixels, StretchToFrame(first).pixels) << "frame " << i;
  }
  EXPECT_EQ(gif.frames.back().delayHundredths, 50);
  EXPECT_EQ(testing::ComposeFrames(gif, gif.frames.size() - 1).pixels, StretchToFrame(second).pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Stays, LongStayTest,
    ::testing::Values(LongStay{"TenSeconds", 10'000, {1000}},
                      LongStay{"TheLongestOneFrameSays", 655'350, {65535}},
                      LongStay{"AHundredthLonger", 655'360, {65535, 1}},
                      LongStay{"TwentyThreeMinutes", 1'400'000, {65535, 65535, 8930}},
                      LongStay{"ThreeTimesTheLongest", 1'966'050, {65535, 65535, 65535}}),
    testing::CaseName());

}  // namespace
}  // namespace velmo
