// The recording's encoding, read back by a decoder that is not ours (giflib): every picture a
// viewer shows is the page given to the recording, stretched, for the time given; for the three
// programs' real pictures and for sequences made to reach each corner of the format (a full
// string table, every colour changing, a picture going back to what was beneath the frame before,
// a stay longer than one GIF frame can say, mode changes).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "display/visible_picture.h"
#include "hosts/headless/host.h"
#include "machine/machine.h"
#include "program.h"
#include "recording/frame_canvas.h"
#include "recording/gif_recording_file.h"
#include "recording/gif_stream.h"
#include "recording_gif_reader.h"
#include "reference_values.h"
#include "test_support.h"
#include "velmo1.h"
#include "velmo2.h"
#include "velmo3.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using Timestamp = GifRecordingFile::Timestamp;

// A page given to the recording, and when.
struct GivenPage {
  IndexedImage page;
  Timestamp at{0};
};

// Frame times are rounded to hundredths from the start.
long Hundredths(Timestamp time) { return static_cast<long>((time.count() + 5'000'000) / 10'000'000); }

// Records `pages` (each a different picture from the one before, at least 20 ms after it) until
// `end`, reads the file back and checks every picture shown and its delay. A stay longer than one
// GIF frame's 65535 hundredths goes on in frames that show the same picture.
void ExpectRecordedAsGiven(const std::vector<GivenPage>& pages, Timestamp end, const std::string& name) {
  const std::string path = testing::MakeTempDirectory("encoding-" + name) + "/run.gif";
  {
    GifRecordingFile file(path);
    for (const GivenPage& given : pages) EXPECT_TRUE(file.Record(given.page, kStandardPalette, given.at));
    file.Finish(end);
  }
  const testing::GifRead gif = testing::ReadGif(path);
  ASSERT_TRUE(gif.ok);
  const std::vector<IndexedImage> shown = testing::EveryPicture(gif);
  std::size_t frame = 0;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const IndexedImage expected = StretchToFrame(pages[i].page);
    const Timestamp until = i + 1 < pages.size() ? pages[i + 1].at : end;
    const long stay = std::max(2L, Hundredths(until) - Hundredths(pages[i].at));
    for (long stayed = 0; stayed < stay; ++frame) {
      ASSERT_LT(frame, shown.size()) << name << ": page " << i << " has " << stay - stayed << " hundredths left unshown";
      if (shown[frame].pixels != expected.pixels) {
        std::size_t first = 0;
        while (shown[frame].pixels[first] == expected.pixels[first]) ++first;
        ADD_FAILURE() << name << ": frame " << frame << " (page " << i << ") shows colour " << int{shown[frame].pixels[first]}
                      << " at (" << first % kFrameWidth << ", " << first / kFrameWidth << "), its page "
                      << int{expected.pixels[first]};
      }
      stayed += gif.frames[frame].delayHundredths;
      EXPECT_LE(stayed, stay) << name << ": page " << i << ", frame " << frame;
    }
  }
  EXPECT_EQ(frame, shown.size()) << name << ": a frame for no page";
}

// Takes the pictures a machine shows as pages for the recording: those at least 20 ms after the
// last one taken that differ from it.
class PageSampler : public PictureObserver {
 public:
  explicit PageSampler(std::vector<GivenPage>& pages, Timestamp& end) : pages_(pages), end_(end) {}
  void Shown(const VisiblePicture& picture, Timestamp at) override {
    if (!started_) start_ = at;
    started_ = true;
    const Timestamp since = at - start_;
    if (!pages_.empty() && (since - pages_.back().at < 20ms || picture.Image().pixels == pages_.back().page.pixels)) return;
    pages_.push_back(GivenPage{picture.Image(), since});
  }
  void Finish(const VisiblePicture&, Timestamp at) override { end_ = at - start_; }

 private:
  std::vector<GivenPage>& pages_;
  Timestamp& end_;
  bool started_ = false;
  Timestamp start_{0};
};

struct ProgramCase {
  std::string name;
  void (*routine)() = nullptr;
  ScriptedKey ending;
};

void PrintTo(const ProgramCase& testCase, std::ostream* out) { *out << testCase.name; }

class ProgramEncodingTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramEncodingTest, EveryFrameReadsBackAsThePageGivenForItsTime) {
  const ProgramCase& c = GetParam();
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(testing::MakeTempDirectory("encoding-run-" + c.name));  // velmo3's font
  std::vector<GivenPage> pages;
  Timestamp end{0};
  {
    Settings settings;
    settings.host = HostKind::kHeadless;
    settings.keys = {c.ending};
    Machine machine("test", std::make_unique<HeadlessHost>(), settings);
    machine.Observe(std::make_unique<PageSampler>(pages, end));
    MachineBinding binding(machine);
    EXPECT_EQ(RunOnMachine(machine, c.routine), 0);
  }
  std::filesystem::current_path(previous);
  ASSERT_GE(pages.size(), 20U) << "an animation";
  ExpectRecordedAsGiven(pages, end, c.name);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramEncodingTest,
                         ::testing::Values(ProgramCase{"velmo1", velmo1::MainRoutine, {81, "x"}},
                                           ProgramCase{"velmo2", velmo2::MainRoutine, {50, "x"}},
                                           ProgramCase{"velmo3", velmo3::MainRoutine, {420, "q"}}),
                         testing::CaseName{});

IndexedImage Filled(int width, int height, std::uint8_t colour) {
  return IndexedImage{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, colour)};
}

void Box(IndexedImage& image, int left, int top, int width, int height, std::uint8_t colour) {
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) image.pixels[static_cast<std::size_t>(y * image.width + x)] = colour;
  }
}

// Pixels of `colours` colours (from `first`) drawn at random, the same seed each run.
IndexedImage Noise(int width, int height, int colours, int first, unsigned seed) {
  IndexedImage image = Filled(width, height, 0);
  std::mt19937 random(seed);
  for (std::uint8_t& pixel : image.pixels) pixel = static_cast<std::uint8_t>(first + static_cast<int>(random() % colours));
  return image;
}

struct SequenceCase {
  std::string name;
  std::vector<IndexedImage> pages;  // 40 ms apart
};

void PrintTo(const SequenceCase& testCase, std::ostream* out) { *out << testCase.name; }

// A banner moving over a background that stays, away and back: the frames are put back to what
// they were painted on, and one picture equals the one beneath the frame before it.
SequenceCase MovingBanner() {
  SequenceCase c{"MovingBannerAndBack", {}};
  IndexedImage background = Filled(640, 350, 0);
  Box(background, 0, 300, 640, 50, 2);
  c.pages.push_back(background);
  for (const int left : {20, 120, 220, 120, 20}) {
    IndexedImage page = background;
    Box(page, left, 100, 80, 40, 15);
    Box(page, left + 10, 110, 20, 20, 14);
    c.pages.push_back(page);
  }
  c.pages.push_back(background);
  c.pages.push_back(c.pages[1]);
  return c;
}

// Noise in every colour over the whole frame, so the string table fills again and again, then
// changes in every colour at once (no index left for "unchanged").
SequenceCase FullTables() {
  SequenceCase c{"FullTablesAndEveryColourChanged", {Noise(640, 480, 16, 0, 1), Noise(640, 480, 16, 0, 2)}};
  IndexedImage stripes = c.pages.back();
  for (int x = 0; x < 640; ++x) stripes.pixels[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>((x + 1) % 16);
  c.pages.push_back(stripes);
  return c;
}

// Few colours, so frames are written with 2 and 3 bits a pixel, and long runs of one.
SequenceCase FewColours() {
  SequenceCase c{"FewColoursAndLongRuns", {Filled(720, 400, 1), Noise(720, 400, 2, 0, 3), Noise(720, 400, 4, 0, 4),
                                          Noise(720, 400, 8, 0, 5), Noise(720, 400, 2, 14, 6)}};
  IndexedImage dot = c.pages.back();
  dot.pixels[static_cast<std::size_t>(719 + 399 * 720)] = 3;
  c.pages.push_back(dot);
  c.pages.push_back(Filled(720, 400, 0));
  return c;
}

// Short runs of one colour between bits of noise, thousands of them, so that some begin as the
// string table is about to fill: there the run's strings are each used as soon as they are made.
SequenceCase RunsAtEveryFill() {
  SequenceCase c{"RunsAtEveryFillOfTheTable", {Filled(720, 400, 0), Noise(720, 400, 16, 0, 7)}};
  std::mt19937 random(8);
  for (std::size_t at = 0; at + 20 <= c.pages[1].pixels.size(); at += 20) {
    const auto colour = static_cast<std::uint8_t>(random() % 16);
    for (std::size_t i = 6; i < 20; ++i) c.pages[1].pixels[at + i] = colour;
  }
  return c;
}

// Mode changes between the text mode's 720x400 and the graphics modes, each filling the frame.
SequenceCase ModeChanges() {
  SequenceCase c{"ModeChanges", {Filled(720, 400, 1), Filled(640, 480, 4), Filled(640, 350, 4), Filled(720, 400, 1)}};
  Box(c.pages[1], 10, 10, 5, 5, 15);
  Box(c.pages[2], 630, 340, 10, 10, 15);
  return c;
}

class SequenceEncodingTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(SequenceEncodingTest, EveryFrameReadsBackAsThePageGivenForItsTime) {
  const SequenceCase& c = GetParam();
  std::vector<GivenPage> pages;
  for (const IndexedImage& page : c.pages) pages.push_back(GivenPage{page, Timestamp{40ms * pages.size()}});
  ExpectRecordedAsGiven(pages, pages.back().at + 40ms, c.name);
}

// A banner that stays longer than 65535 hundredths, which continue it in frames, and then goes
// back to the background it was painted on: the continued frame must be kept, not put back.
TEST(SequenceEncoding, AFrameContinuedPastOneDelayIsKeptBeforeTheNext) {
  const SequenceCase banner = MovingBanner();
  const std::vector<GivenPage> pages{{banner.pages[0], 0ms},
                                     {banner.pages[1], 40ms},
                                     {banner.pages[0], 40ms + std::chrono::hours(4)},
                                     {banner.pages[2], 80ms + std::chrono::hours(4)}};
  ExpectRecordedAsGiven(pages, pages.back().at + std::chrono::hours(3), "LongStays");
}

INSTANTIATE_TEST_SUITE_P(Sequences, SequenceEncodingTest,
                         ::testing::Values(MovingBanner(), FullTables(), FewColours(), RunsAtEveryFill(), ModeChanges()),
                         testing::CaseName{});

// A run of one colour the table has never seen, after noise of the other colours: each of its
// strings is used as soon as it is made. Frame after frame the noise is longer, so that the run
// begins at every fill of the string table, also just before it is full and cleared.
TEST(GifStreamEncoding, AFreshRunAtEveryFillOfTheTableReadsBack) {
  constexpr int kWidth = 128;
  constexpr int kRun = 200;
  const std::string path = testing::MakeTempDirectory("encoding-fill") + "/run.gif";
  std::vector<FramePatch> patches;
  std::mt19937 random(9);
  for (int noise = 6000; noise <= 14000; noise += 8) {
    const int height = (noise + kRun + kWidth - 1) / kWidth;
    FramePatch patch{FrameRect{0, 0, kWidth, height}, {}, std::nullopt, 4};
    for (int i = 0; i < kWidth * height; ++i) {
      const bool inRun = i >= noise && i < noise + kRun;
      patch.pixels.push_back(static_cast<std::uint8_t>(inRun ? 15 : random() % 8));
    }
    patches.push_back(std::move(patch));
  }
  {
    ReplacementFile file(path);
    GifStream stream(file);
    stream.Begin(kFrameWidth, kFrameHeight, kStandardPalette);
    std::vector<std::uint8_t> codes;
    for (const FramePatch& patch : patches) {
      stream.Compress(patch, codes);
      stream.PutFrame(patch, codes, 2, FrameDisposal::kKeep);
    }
    stream.Close();
    file.Commit();
  }
  const testing::GifRead gif = testing::ReadGif(path);
  ASSERT_TRUE(gif.ok);
  ASSERT_EQ(gif.frames.size(), patches.size());
  for (std::size_t i = 0; i < patches.size(); ++i) {
    ASSERT_EQ(gif.frames[i].pixels, patches[i].pixels) << "frame " << i << ", the run after " << 6000 + 8 * i << " pixels";
  }
}

}  // namespace
}  // namespace velmo
