// The programs' real routines, run in-process on a host of the test's own: the emulated time
// between their keyboard reads is what one pass took on the reference PC, in written figures.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/headless/host.h"
#include "machine/machine.h"
#include "program.h"
#include "test_support.h"
#include "velmo1.h"
#include "velmo2.h"
#include "velmo3.h"

namespace velmo {
namespace {

using Microseconds = std::chrono::duration<double, std::micro>;

// A headless host that notes the machine clock as each keyboard read begins.
class ClockNotingHost : public HeadlessHost {
 public:
  explicit ClockNotingHost(std::vector<EmulatedDuration>& times) : times_(times) {}
  void CollectKeys(KeyQueue& queue, long readNumber) override {
    if (static_cast<std::size_t>(readNumber) > times_.size()) times_.push_back(CurrentMachine().clock.Elapsed());
    HeadlessHost::CollectKeys(queue, readNumber);
  }

 private:
  std::vector<EmulatedDuration>& times_;
};

// Runs `routine` flat out until the key ending it waits at read `lastRead`; the clock at each read.
std::vector<EmulatedDuration> ReadTimes(const char* name, void (*routine)(), long lastRead, const std::string& key) {
  std::vector<EmulatedDuration> times;
  const std::map<std::string, std::string> settings{
      {"VELMO_HOST", "headless"}, {"VELMO_SPEED", "max"}, {"VELMO_KEYS", std::to_string(lastRead) + ":" + key}};
  const EnvironmentLookup environment = [&settings](const std::string& variable) -> std::optional<std::string> {
    const auto found = settings.find(variable);
    if (found == settings.end()) return std::nullopt;
    return found->second;
  };
  const HostFactory makeHost = [&times](const Settings&) { return std::make_unique<ClockNotingHost>(times); };
  EXPECT_EQ(RunProgram(name, routine, makeHost, environment), 0);
  return times;
}

double MicrosecondsBetween(const std::vector<EmulatedDuration>& times, std::size_t from, std::size_t to) {
  return Microseconds(times.at(to) - times.at(from)).count();
}

// The emulated time of every pass after the screen is built (from the fifth read on).
std::vector<double> PassTimes(const char* name, void (*routine)(), std::size_t readsPerPass) {
  const std::vector<EmulatedDuration> times = ReadTimes(name, routine, 40, "x");
  std::vector<double> passes;
  for (std::size_t read = 4; read + readsPerPass < times.size(); read += readsPerPass) {
    passes.push_back(MicrosecondsBetween(times, read, read + readsPerPass));
  }
  return passes;
}

// Two reads (120), LocateCursor (40), 1000 empty iterations (23,000) and 78 characters in the
// text mode (80 + 78 x 19 = 1,562), whatever the text's rotation.
TEST(RealRoutine, EveryVelmo1StepTakes24722Microseconds) {
  for (const double step : PassTimes(velmo1::kProgramName, velmo1::MainRoutine, 2)) EXPECT_DOUBLE_EQ(step, 24'722);
}

// Two page selections (300), a clear (11,300), 1296 one-pixel boxes (41,536.8), a page copy
// (44,900) and a read (60). Where the wave carries part of the banner off the screen, those
// pixels are not drawn and cost less, never more.
TEST(RealRoutine, AVelmo2FrameWithTheWholeBannerOnTheScreenTakes98096Point8Microseconds) {
  const std::vector<double> frames = PassTimes(velmo2::kProgramName, velmo2::MainRoutine, 1);
  int whole = 0;
  for (const double frame : frames) {
    EXPECT_LE(frame, 98'096.8 + 1e-6);
    if (std::abs(frame - 98'096.8) < 1e-6) ++whole;
  }
  EXPECT_GT(whole, static_cast<int>(frames.size()) / 2);
}

// velmo3 makes one read per drawing pass; a pass that switches phase reads none, so its cost
// falls into the next read's. A downward pass: three LocateCursor (120), TimeOfDay (150), the
// time and two numbers printed in 640x480 (3 x 80 + 2 x 300, and 58 a character: 8 for the time,
// " 95 " or " 100 " for each counter), two circles of radius 10 (2 x (300 + 64 x 25) = 3,800) and
// a read (60): 4,970 + 58 x characters. An upward pass: a 9x31 box (30 + 31 x 2 + 279 x 0.05 =
// 105.95), one circle (1,900) and a read (60).
struct Velmo3Reads {
  const char* what;
  std::size_t firstRead;  // the pass that ends at this read, through lastRead
  std::size_t lastRead;
  double microseconds;
};

TEST(RealRoutine, EveryVelmo3PassTakesItsWrittenTime) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(testing::MakeTempDirectory("velmo3-calibration"));  // its empty velmo.qbf
  const std::vector<EmulatedDuration> times = ReadTimes(velmo3::kProgramName, velmo3::MainRoutine, 740, "q");
  std::filesystem::current_path(previous);
  ASSERT_EQ(times.size(), 740U);
  const Velmo3Reads passes[] = {
      {"counters 96..99 and 67..70: 16 characters", 2, 5, 5'898},
      {"counters 100..128 and 71..99: 17 characters", 6, 34, 5'956},
      {"counters 129..458 and 100..429: 18 characters", 35, 364, 6'014},
      {"the switch (459 and 430 printed: 2,154) and the first upward pass", 365, 365, 4'219.95},
      {"upward passes", 366, 728, 2'065.95},
      {"the switch back (nothing) and a downward pass printing 95 and 66", 729, 729, 5'898},
      {"the next cycle", 730, 733, 5'898},
      {"", 734, 739, 5'956},
  };
  for (const Velmo3Reads& pass : passes) {
    for (std::size_t read = pass.firstRead; read <= pass.lastRead; ++read) {
      // times[n] is the clock as read n + 1 begins.
      EXPECT_NEAR(MicrosecondsBetween(times, read - 2, read - 1), pass.microseconds, 1e-6)
          << pass.what << ", read " << read;
    }
  }
}

}  // namespace
}  // namespace velmo
