// The recorder watching a headless machine, timed by the machine clock: which pictures become
// frames, how long each stays, and what the GIF holds when read back.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "display/display.h"
#include "errors.h"
#include "graphics.h"
#include "hosts/headless/host.h"
#include "machine/machine.h"
#include "program.h"
#include "recording/make_recorder.h"
#include "recording_gif_reader.h"
#include "screen.h"
#include "reference_values.h"
#include "test_support.h"

namespace velmo {
namespace {

using std::chrono::milliseconds;
using testing::ComposeFrames;
using testing::GifRead;
using testing::ReadGif;

// The pictures the routine expects to see as frames, in order.
std::vector<IndexedImage> expectedPictures;

void Wait(milliseconds time) { CurrentMachine().clock.Charge(time); }
Display& Screen() { return CurrentMachine().display; }
void Read() { PollKey(); }
// The recording holds exactly what the machine's one picture showed (the text cursor too).
void Expect() { expectedPictures.push_back(StretchToFrame(CurrentMachine().Picture().Image())); }

// Reads come 60 µs apart at least (a keyboard read's cost), which the hundredths round away.
void TimedPictures() {
  Screen().SetMode(*FindMode(12));
  Read();  // frame 0 at 0: black
  Expect();
  Wait(milliseconds(100));
  Screen().FillRect(10, 20, 19, 29, 4);
  Read();  // frame 1 at 10 hundredths
  Expect();
  Wait(milliseconds(5));
  Screen().FillRect(30, 40, 30, 40, 14);
  Read();  // too soon: waits
  Wait(milliseconds(5));
  Screen().PlotPixel(31, 40, 14);
  Read();  // still too soon
  Wait(milliseconds(15));
  Read();  // 25 ms after frame 1: frame 2 at 13, both changes
  Expect();
  Wait(milliseconds(50));
  Screen().FillRect(10, 20, 19, 29, 4);
  Read();  // drawn again alike: no frame
  Wait(milliseconds(50));
  Screen().FillRect(0, 0, 639, 479, 1);
  Read();  // frame 3 at 23
  Expect();
  Wait(milliseconds(5));
  Screen().PlotPixel(5, 5, 15);
  Read();  // too soon, and then the end: recorded at the end, the shortest frame after frame 3
  Expect();
  Screen().PlotPixel(6, 6, 15);  // never read after: never on the screen
}

class PictureRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    expectedPictures.clear();
    folder_ = testing::MakeTempDirectory("recording-host");
    path_ = folder_ + "/run.gif";
  }

  // Runs `routine` on a headless machine watched by the recorder, wired as a program's entry
  // wires it.
  int Run(void (*routine)()) {
    Settings settings;
    settings.host = HostKind::kHeadless;
    settings.recordPath = path_;
    std::unique_ptr<PictureObserver> recorder = MakeRecorder(settings);
    Machine machine("test", std::make_unique<HeadlessHost>(std::vector<ScriptedKey>{}), settings);
    machine.Observe(std::move(recorder));
    MachineBinding binding(machine);
    return RunOnMachine(machine, routine);
  }

  std::string folder_;
  std::string path_;
};

TEST_F(PictureRecorderTest, EachNewPictureOnceWithTheMachineTimeItStayed) {
  ASSERT_EQ(Run(TimedPictures), 0);
  const GifRead gif = ReadGif(path_);
  ASSERT_TRUE(gif.ok);
  EXPECT_EQ(gif.width, 720);  // the recording's 4:3 frame
  EXPECT_EQ(gif.height, 540);
  EXPECT_EQ(gif.palette, std::vector<Rgb>(testing::kVgaDefaultPalette.begin(), testing::kVgaDefaultPalette.end()));
  EXPECT_TRUE(gif.loopsForever);
  ASSERT_EQ(gif.frames.size(), expectedPictures.size());

  // Mode 12 is stretched by 9/8 both ways: source pixels 10..19 are frame pixels 11..21, 20..29
  // are 22..33, 30..31 are 34..35, 40 is 45 and 5 is 6.
  const std::vector<FrameRect> rects{{0, 0, 720, 540}, {11, 22, 11, 12}, {34, 45, 2, 1}, {0, 0, 720, 540}, {6, 6, 1, 1}};
  const std::vector<int> delays{10, 3, 10, 2, 2};
  for (std::size_t i = 0; i < gif.frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_EQ(gif.frames[i].rect, rects[i]);
    EXPECT_EQ(gif.frames[i].delayHundredths, delays[i]);
    EXPECT_EQ(gif.frames[i].disposal, DISPOSE_DO_NOT);
    EXPECT_EQ(ComposeFrames(gif, i).pixels, expectedPictures[i].pixels);
  }
  EXPECT_EQ(gif.frames[0].transparent, NO_TRANSPARENT_COLOR);
  EXPECT_FALSE(std::filesystem::exists(path_ + ".partial"));
}

void TextThenMode9() {
  SetScreenMode(0);
  SetTextColors(14, 1);
  ClearScreen();
  PrintText("Text row one", true);
  Read();
  EXPECT_EQ(CurrentMachine().Picture().Image().pixels[(16 + 13) * 720], 14);  // the cursor, on row 2
  Expect();
  Wait(milliseconds(500));
  SetScreenMode(9, 0, 0);
  FillBox(100, 100, 200, 200, 12);
  Read();
  Expect();
}

TEST_F(PictureRecorderTest, TextAndMode9FillTheSame720x540Frame) {
  ASSERT_EQ(Run(TextThenMode9), 0);
  const GifRead gif = ReadGif(path_);
  ASSERT_TRUE(gif.ok);
  ASSERT_EQ(gif.frames.size(), 2U);
  EXPECT_EQ(ComposeFrames(gif, 0).pixels, expectedPictures[0].pixels);
  EXPECT_EQ(ComposeFrames(gif, 1).pixels, expectedPictures[1].pixels);
  EXPECT_GE(gif.frames[0].delayHundredths, 50);
}

void NeverReads() {}

TEST_F(PictureRecorderTest, RunThatShowsNothingRecordsTheBlankScreen) {
  ASSERT_EQ(Run(NeverReads), 0);
  const GifRead gif = ReadGif(path_);
  ASSERT_TRUE(gif.ok);
  ASSERT_EQ(gif.frames.size(), 1U);
  EXPECT_EQ(gif.frames[0].rect, (FrameRect{0, 0, kFrameWidth, kFrameHeight}));
  EXPECT_EQ(ComposeFrames(gif, 0).pixels, std::vector<std::uint8_t>(kFrameWidth * kFrameHeight, 0));
}

TEST_F(PictureRecorderTest, UnwritableRecordingIsASettingError) {
  path_ = folder_ + "/no-such-folder/run.gif";
  EXPECT_THROW(Run(NeverReads), SettingError);
}

}  // namespace
}  // namespace velmo
