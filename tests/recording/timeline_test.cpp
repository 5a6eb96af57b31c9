// The recording as the monitor's refreshes on the machine clock: what velmo3's start and velmo2's
// capture show between reads, and the same keys giving the same file at every speed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "font_test_records.h"
#include "recording_gif_reader.h"
#include "test_support.h"

namespace velmo {
namespace {

using testing::GifRead;
using testing::ReadGif;
using testing::RunHeadless;

// Every frame of a recording composed in turn, as a viewer shows it.
std::vector<std::vector<std::uint8_t>> EveryFramePixels(const GifRead& gif) {
  std::vector<std::vector<std::uint8_t>> pictures;
  for (IndexedImage& picture : testing::EveryPicture(gif)) pictures.push_back(std::move(picture.pixels));
  return pictures;
}

// A 640-column mode's pixel (x, y) in the 720x540 frame: one column and one row in eight doubled,
// so the frame's pixel (9x + 7) / 8 shows source pixel x (rows alike in mode 12's 480).
std::uint8_t Mode12Pixel(const std::vector<std::uint8_t>& picture, int x, int y) {
  return picture[static_cast<std::size_t>((9 * y + 7) / 8 * 720 + (9 * x + 7) / 8)];
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// ---- velmo3's start ----

// velmo3's start in stages, each told from a few pixels: the black of the new mode, its white fill
// (colour 15), the raised window (light grey, 7) with its blue title bar (colour 1), the black work
// area, and the title in white at (25, 3) on the bar.
enum class Stage { kBlack, kWhite, kFramed, kTitled, kOther };

const char* Name(Stage stage) {
  switch (stage) {
    case Stage::kBlack: return "black";
    case Stage::kWhite: return "white";
    case Stage::kFramed: return "framed";
    case Stage::kTitled: return "titled";
    case Stage::kOther: return "other";
  }
  return "?";
}

// White pixels of the title bar's text rows right of the title's start: the title drawn so far.
int TitlePixels(const std::vector<std::uint8_t>& picture) {
  int count = 0;
  for (int y = 5; y <= 18; ++y) {
    for (int x = 25; x < 600; ++x) count += Mode12Pixel(picture, x, y) == 15 ? 1 : 0;
  }
  return count;
}

// The right end of what is drawn of the title, -1 before any of it.
int RightmostTitleColumn(const std::vector<std::uint8_t>& picture) {
  for (int x = 599; x >= 25; --x) {
    for (int y = 5; y <= 18; ++y) {
      if (Mode12Pixel(picture, x, y) == 15) return x;
    }
  }
  return -1;
}

// The middle is light grey (7) inside the raised window until the work area is blackened.
Stage StageOf(const std::vector<std::uint8_t>& picture) {
  const std::uint8_t middle = Mode12Pixel(picture, 320, 240);
  const std::uint8_t bar = Mode12Pixel(picture, 620, 12);  // right of any title
  if (middle == 0 && bar == 0) return Stage::kBlack;
  if (middle == 15 && bar == 15) return Stage::kWhite;
  if (bar == 1 && TitlePixels(picture) == 0 && (middle == 7 || middle == 0)) return Stage::kFramed;
  if (bar == 1 && middle == 0) return Stage::kTitled;
  return Stage::kOther;
}

// A slow font: each of the title's letters 40 columns of one solid 16-pixel run (0xFFFF), so the
// 11 letters and 3 spaces of "Press Q to end" take 440 columns, each a record read and a line.
void WriteSlowFont(const std::string& path) {
  testing::TestFont font{.spaceAdvance = 4};
  for (const char letter : std::string("PresQtond")) font.glyphs[letter] = std::vector<int>(40, 0xFFFF);
  testing::WriteRecords(path, font.Records());
}

TEST(Timeline, Velmo3sStartIsSeenInTheStagesAMonitorShowsBeforeItsFirstRead) {
  const std::string folder = testing::MakeTempDirectory("timeline-velmo3-start");
  WriteSlowFont(folder + "/velmo.qbf");
  const testing::ProgramRun run =
      RunHeadless("velmo3", {{"VELMO_KEYS", "1:q"}, {"VELMO_CLOCK", "12:00:00.00"}, {"VELMO_RECORD", "run.gif"}}, folder);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const GifRead gif = ReadGif(folder + "/run.gif");
  ASSERT_TRUE(gif.ok);
  // The run ends at its first read: every frame is from before it.
  std::vector<Stage> stages;
  std::vector<int> titlePixels;
  std::string seen;
  const std::vector<std::vector<std::uint8_t>> pictures = EveryFramePixels(gif);
  for (const std::vector<std::uint8_t>& picture : pictures) {
    stages.push_back(StageOf(picture));
    titlePixels.push_back(TitlePixels(picture));
    seen += std::string(Name(stages.back())) + "(" + std::to_string(titlePixels.back()) + ") ";
  }
  SCOPED_TRACE("frames: " + seen);
  // In order, each stage at least once, nothing else between them.
  const std::vector<Stage> order{Stage::kBlack, Stage::kWhite, Stage::kFramed, Stage::kTitled};
  std::size_t at = 0;
  for (const Stage stage : order) {
    const std::size_t first = at;
    while (at < stages.size() && stages[at] == stage) ++at;
    EXPECT_GT(at, first) << "no " << Name(stage) << " frame where it was due";
  }
  EXPECT_EQ(at, stages.size()) << "frames out of the stages' order";
  // The title grows across frames, column by column: more of it in every frame than in the one
  // before, its right end further right.
  std::size_t growing = 0;
  for (std::size_t i = 0; i < stages.size(); ++i) {
    if (stages[i] != Stage::kTitled) continue;
    if (titlePixels[i] < titlePixels.back()) ++growing;
    if (i > 0 && stages[i - 1] == Stage::kTitled) {
      EXPECT_GT(RightmostTitleColumn(pictures[i]), RightmostTitleColumn(pictures[i - 1])) << "frame " << i;
    }
    if (i > 0 && stages[i - 1] == Stage::kTitled) {
      EXPECT_GT(titlePixels[i], titlePixels[i - 1]) << "frame " << i;
    }
  }
  EXPECT_GE(growing, 3U) << "the title seen growing";
  // The title's right end: 11 letters of 40 columns and 3 spaces of 4 from x 25, its last column
  // at 25 + 452 - 1.
  EXPECT_EQ(RightmostTitleColumn(pictures.back()), 476);
}

// ---- velmo2's capture ----

// velmo2 prints "Velmo 1999" at the top left of mode 9, reads its 80x16 pixels back and clears the
// screen. From the cost table the capture's 1280 ReadPixel calls take 38 us each (a draw call of
// 30 us and a pixel read of 8): 48.6 ms, so the text stands for three or four refreshes of 1/70 s
// (42.9 or 57.1 ms between the first that shows it and the first that shows the cleared screen),
// one frame of the recording.
TEST(Timeline, Velmo2sPrintedTextIsShownForTheRefreshesTheCaptureSpans) {
  const std::string folder = testing::MakeTempDirectory("timeline-velmo2-capture");
  const testing::ProgramRun run = RunHeadless("velmo2", {{"VELMO_KEYS", "2:x"}, {"VELMO_RECORD", "run.gif"}}, folder);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const GifRead gif = ReadGif(folder + "/run.gif");
  ASSERT_TRUE(gif.ok);
  const std::vector<std::vector<std::uint8_t>> pictures = EveryFramePixels(gif);
  std::vector<std::size_t> withText;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // The text's cells, rows 1..14 of mode 9's 350 and columns 0..79 (frame rows 2..21, columns
    // 0..89): hundreds of lit pixels, where the start-up screen's cursor has 18.
    int lit = 0;
    for (int y = 2; y < 22; ++y) {
      for (int x = 0; x < 90; ++x) lit += pictures[i][static_cast<std::size_t>(y * 720 + x)] != 0 ? 1 : 0;
    }
    if (lit > 100) withText.push_back(i);
  }
  ASSERT_EQ(withText.size(), 1U) << "the printed text in one frame";
  const int delay = gif.frames[withText[0]].delayHundredths;
  EXPECT_TRUE(delay == 4 || delay == 6) << "the text stood " << delay << " hundredths";
  std::printf("velmo2's printed text: frame %zu of %zu, %d hundredths\n", withText[0], gif.frames.size(), delay);
}

// ---- One timeline ----

struct SameRunCase {
  std::string name;
  std::string program;
  std::string keys;
};

void PrintTo(const SameRunCase& testCase, std::ostream* out) { *out << testCase.name; }

class SameKeysSameRecording : public ::testing::TestWithParam<SameRunCase> {};

// Paced twice at the reference pace, three times faster and flat out: the same bytes.
TEST_P(SameKeysSameRecording, AtEverySpeed) {
  const SameRunCase& c = GetParam();
  std::vector<std::string> files;
  for (const char* speed : {"1", "1", "3", "max"}) {
    const std::string folder = testing::MakeTempDirectory("timeline-" + c.name + "-" + speed);
    const testing::ProgramRun run = RunHeadless(
        c.program, {{"VELMO_KEYS", c.keys}, {"VELMO_CLOCK", "12:00:00.00"}, {"VELMO_SPEED", speed}, {"VELMO_RECORD", "run.gif"}},
        folder);
    ASSERT_EQ(run.exitStatus, 0) << speed << ": " << run.standardError;
    files.push_back(ReadFile(folder + "/run.gif"));
    ASSERT_TRUE(ReadGif(folder + "/run.gif").ok) << speed;
  }
  EXPECT_EQ(files[1], files[0]) << "speed 1, twice";
  EXPECT_EQ(files[2], files[0]) << "speed 3";
  EXPECT_EQ(files[3], files[0]) << "flat out";
}

INSTANTIATE_TEST_SUITE_P(Programs, SameKeysSameRecording,
                         ::testing::Values(SameRunCase{"velmo1", "velmo1", "41:x"}, SameRunCase{"velmo3", "velmo3", "150:q"}),
                         testing::CaseName{});

}  // namespace
}  // namespace velmo
