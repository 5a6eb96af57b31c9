// The programs' real routines, run in-process on a host of the test's own: the emulated time
// between their keyboard reads is what one pass took on the reference PC, in written figures
// (velmo3's passes are pinned by the cost tests' calibration).
#include <gtest/gtest.h>

#include <chrono>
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

namespace velmo {
namespace {

using Microseconds = std::chrono::duration<double, std::micro>;

// A headless host that notes the machine clock as each keyboard read begins.
class ClockNotingHost : public HeadlessHost {
 public:
  ClockNotingHost(std::vector<ScriptedKey> keys, std::vector<EmulatedDuration>& times)
      : HeadlessHost(std::move(keys)), times_(times) {}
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
  const HostFactory makeHost = [&times](const Settings& read) {
    return std::make_unique<ClockNotingHost>(read.keys, times);
  };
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

}  // namespace
}  // namespace velmo
