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

using testing::ComposeFrames;
using testing::GifRead;
using testing::ReadGif;

// The pictures the routine expects to see as frames, in order.
std::vector<IndexedImage> expectedPictures;

Display& Screen() { return CurrentMachine().display; }
// Runs the machine clock to the monitor's next refresh, where the recorder is shown the picture.
void Refresh() {
  MachineClock& clock = CurrentMachine().clock;
  clock.Charge(clock.AlarmTime() - clock.Elapsed());
}
// The recording holds exactly what the machine's one picture showed (the text cursor too).
void Expect() { expectedPictures.push_back(StretchToFrame(CurrentMachine().Picture().Image())); }
// The display as it stands, for the picture only the end shows.
void ExpectDisplay() {
  VisiblePicture picture;
  picture.Update(Screen(), BlinkPhase{});
  expectedPictures.push_back(StretchToFrame(picture.Image()));
}

// The refreshes, on the machine clock: the first at 1/70 s (armed in the start-up text mode),
// then those of mode 12 at 60 a second: 16.67, 33.33, 50, 66.67, 83.33, 100, 116.67, 133.33 ms.
// Frame times count from the first refresh (14.29 ms) and are rounded to hundredths.
void TimedPictures() {
  Screen().SetMode(*FindMode(12));
  Refresh();  // 14.29 ms: frame 0 at 0, black
  Expect();
  Screen().FillRect(10, 20, 19, 29, 4);
  Refresh();  // 16.67: 2.4 ms after frame 0, too soon
  Refresh();  // 33.33: 19.0 ms, still too soon
  Refresh();  // 50: frame 1, stamped at the shortest frame after frame 0: 20 ms, 2 hundredths
  Expect();
  Screen().FillRect(30, 40, 30, 40, 14);
  Screen().PlotPixel(31, 40, 14);
  Refresh();  // 66.67: frame 2 at 52.4 ms, 5 hundredths, both changes
  Expect();
  Screen().FillRect(10, 20, 19, 29, 4);
  Refresh();  // 83.33: drawn again alike, no frame
  Screen().FillRect(0, 0, 639, 479, 1);
  Refresh();  // 100: frame 3 at 85.7 ms, 9 hundredths
  Expect();
  Screen().PlotPixel(5, 5, 15);
  Refresh();  // 116.67: 16.7 ms after frame 3, too soon
  Refresh();  // 133.33: frame 4 at the shortest frame after frame 3, 105.7 ms: 11 hundredths
  Expect();
  Screen().PlotPixel(6, 6, 15);  // no refresh after: the end shows it, 20 ms after frame 4
  ExpectDisplay();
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
    Machine machine("test", std::make_unique<HeadlessHost>(), settings);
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
  const std::vector<FrameRect> rects{{0, 0, 720, 540}, {11, 22, 11, 12}, {34, 45, 2, 1},
                                     {0, 0, 720, 540},   {6, 6, 1, 1},     {7, 7, 1, 1}};
  const std::vector<int> delays{2, 3, 4, 2, 2, 2};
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
  Refresh();  // refresh 1 of the text mode, at 1/70 s
  EXPECT_EQ(CurrentMachine().Picture().Image().pixels[(16 + 13) * 720], 14);  // the cursor, on row 2
  Expect();
  // Refreshes 2 to 6, the same picture; the mode set (30 ms) crosses refreshes 7 and 8 and shows
  // the text once more at 7, with the cursor still in its 8 frames on. The box comes at 9.
  for (int i = 0; i < 5; ++i) Refresh();
  SetScreenMode(9, 0, 0);
  FillBox(100, 100, 200, 200, 12);
  Refresh();
  Expect();
}

TEST_F(PictureRecorderTest, TextAndMode9FillTheSame720x540Frame) {
  ASSERT_EQ(Run(TextThenMode9), 0);
  const GifRead gif = ReadGif(path_);
  ASSERT_TRUE(gif.ok);
  ASSERT_EQ(gif.frames.size(), 2U);
  EXPECT_EQ(ComposeFrames(gif, 0).pixels, expectedPictures[0].pixels);
  EXPECT_EQ(ComposeFrames(gif, 1).pixels, expectedPictures[1].pixels);
  EXPECT_EQ(gif.frames[0].delayHundredths, 11);  // from refresh 1 to 9: 8/70 s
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
