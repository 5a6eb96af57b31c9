// The host's run controls against the machine: the speed steps, a pause that holds the machine
// clock still, and speed changes that change the pace and nothing else.
#include "machine/run_controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

#include "delay_loop.h"
#include "errors.h"
#include "graphics.h"
#include "machine/end_request.h"
#include "machine/key_queue.h"
#include "machine/machine.h"
#include "program.h"
#include "screen.h"
#include "snapshot/snapshot.h"
#include "test_support.h"

namespace velmo {
namespace {

using std::chrono::milliseconds;
using RealClock = MachineClock::RealClock;

const RealClock::time_point kStart = RealClock::time_point{} + std::chrono::hours(1);

// ---- The steps ----

struct StepCase {
  const char* name;
  Speed from;
  Speed slower;
  Speed faster;
};

void PrintTo(const StepCase& testCase, std::ostream* out) { *out << testCase.name; }

class SpeedStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(SpeedStep, GoesToTheNextListedSpeed) {
  EXPECT_EQ(SlowerSpeed(GetParam().from), GetParam().slower);
  EXPECT_EQ(FasterSpeed(GetParam().from), GetParam().faster);
}

// The list: 0.1 0.25 0.5 1 2 3 5 10 30 100, then flat out.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeedStep,
    ::testing::Values(StepCase{"ReferencePc", Speed::Times(1), Speed::Times(0.5), Speed::Times(2)},
                      StepCase{"Slowest", Speed::Times(0.1), Speed::Times(0.1), Speed::Times(0.25)},
                      StepCase{"Quarter", Speed::Times(0.25), Speed::Times(0.1), Speed::Times(0.5)},
                      StepCase{"Three", Speed::Times(3), Speed::Times(2), Speed::Times(5)},
                      StepCase{"Ten", Speed::Times(10), Speed::Times(5), Speed::Times(30)},
                      StepCase{"LastListed", Speed::Times(100), Speed::Times(30), Speed::Unpaced()},
                      StepCase{"BetweenSteps", Speed::Times(1.5), Speed::Times(1), Speed::Times(2)},
                      StepCase{"AboveTheList", Speed::Times(1000), Speed::Times(100), Speed::Unpaced()},
                      StepCase{"FlatOut", Speed::Unpaced(), Speed::Times(100), Speed::Unpaced()}),
    testing::CaseName());

TEST(RunControlsTest, BackToStartUndoesEverySpeedStepAndEachControlCounts) {
  RunControls controls(Speed::Times(3));
  controls.Faster();
  controls.Faster();
  controls.Slower();
  EXPECT_EQ(controls.CurrentSpeed(), Speed::Times(5));
  controls.BackToStartSpeed();
  EXPECT_EQ(controls.CurrentSpeed(), Speed::Times(3));
  controls.TogglePause();
  EXPECT_TRUE(controls.Paused());
  controls.TogglePause();
  EXPECT_FALSE(controls.Paused());
  EXPECT_EQ(controls.Changes(), 6U);
}

// ---- Against the machine ----

// What the host saw at one keyboard read.
struct ReadSeen {
  EmulatedDuration elapsed{};
  RealClock::time_point real{};
};

// A host with the test's clock (a sleep moves it on at once, a wait for a key by 20 ms) that
// uses a control at the reads of its plan and, while paused, resumes after `pauseWaits` waits.
// It shows no pictures (unless told to), so each keyboard read catches real time up exactly, the
// pace read there.
class ControlledHost : public Host {
 public:
  using Plan = std::map<long, std::function<void(RunControls&)>>;
  ControlledHost(Plan plan, int pauseWaits, std::vector<ReadSeen>* reads) : plan_(std::move(plan)), pauseWaits_(pauseWaits), reads_(reads) {}

  void Open(const std::string&) override {}
  void Show(const VisiblePicture&) override {}
  void UseControls(RunControls& controls) override { controls_ = &controls; }
  void CollectKeys(KeyQueue&, long readNumber) override {
    if (readNumber == lastRead_) return;  // the pause's own looks at the keyboard
    lastRead_ = readNumber;
    reads_->push_back({CurrentMachine().clock.Elapsed(), now_});
    if (const auto planned = plan_.find(readNumber); planned != plan_.end()) planned->second(*controls_);
  }
  bool WaitForKey() override {
    now_ += milliseconds(20);
    if (waits == 0) readsAtFirstWait = reads_->size();
    ++waits;
    elapsedDuringWaits.push_back(CurrentMachine().clock.Elapsed());
    if (waits == endAtWait) RequestEndForLostDevice();
    if (controls_->Paused() && waits >= pauseWaits_) {
      resumedAt = now_;
      controls_->TogglePause();
    }
    return true;
  }
  void Close() override {}
  [[nodiscard]] bool ShowsPictures() const override { return showsPictures; }
  [[nodiscard]] Clock::time_point Now() const override { return now_; }
  void SleepUntil(Clock::time_point wakeUp) override {
    sleeps.push_back(wakeUp);
    elapsedAtSleeps.push_back(CurrentMachine().clock.Elapsed());
    now_ = wakeUp;
  }

  int waits = 0;
  std::size_t readsAtFirstWait = 0;
  bool showsPictures = false;
  int endAtWait = -1;
  std::vector<EmulatedDuration> elapsedDuringWaits;
  std::vector<RealClock::time_point> sleeps;
  std::vector<EmulatedDuration> elapsedAtSleeps;  // the machine clock at each sleep
  RealClock::time_point resumedAt{};

 private:
  Plan plan_;
  int pauseWaits_;
  std::vector<ReadSeen>* reads_;
  RunControls* controls_ = nullptr;
  RealClock::time_point now_ = kStart;
  long lastRead_ = 0;
};

// Twelve keyboard reads with drawing between them; the text snapshot of the end is returned.
constexpr int kReads = 12;

void DrawAndRead() {
  SetScreenMode(12);
  for (int i = 0; i < kReads; ++i) {
    DrawCircle(320, 240, 10 + 10 * i, i % 16);
    PollKey();
  }
}

struct ControlledRun {
  std::vector<ReadSeen> reads;
  std::string snapshot;
  EmulatedDuration elapsed{};
  int status = -1;
};

ControlledRun RunWith(Speed speed, ControlledHost::Plan plan, int pauseWaits = 50, int endAtWait = -1) {
  ControlledRun run;
  auto host = std::make_unique<ControlledHost>(std::move(plan), pauseWaits, &run.reads);
  host->endAtWait = endAtWait;
  Settings settings;
  settings.speed = speed;
  Machine machine("test", std::move(host), settings);
  MachineBinding binding(machine);
  try {
    DrawAndRead();
  } catch (const ProgramExit& exit) {
    run.status = exit.status;
  }
  run.snapshot = TextSnapshot(machine.display);
  run.elapsed = machine.clock.Elapsed();
  return run;
}

// Real and emulated spans agree to the nanosecond the clock's rounding leaves.
void ExpectSpan(RealClock::duration real, EmulatedDuration emulated, double speed) {
  EXPECT_NEAR(static_cast<double>(real.count()), static_cast<double>(emulated.count()) / speed, 2.0);
}

std::vector<EmulatedDuration> ElapsedAtReads(const ControlledRun& run) {
  std::vector<EmulatedDuration> elapsed;
  for (const ReadSeen& read : run.reads) elapsed.push_back(read.elapsed);
  return elapsed;
}

// A pause of a second, and one of 40 ms: shorter than the lag after which the clock counts
// afresh by itself, so only the resume's own re-basing keeps the machine from racing to catch up.
TEST(PauseTest, HoldsTheMachineClockStillAndCostsNothingEmulated) {
  for (const int pauseWaits : {50, 2}) {
    SCOPED_TRACE("a pause of " + std::to_string(pauseWaits) + " waits of 20 ms");
    std::vector<ReadSeen> reads;
    auto host = std::make_unique<ControlledHost>(ControlledHost::Plan{{4, [](RunControls& c) { c.TogglePause(); }}}, pauseWaits, &reads);
    ControlledHost& seen = *host;
    Settings settings;
    settings.speed = Speed::Times(1);
    std::vector<EmulatedDuration> pausedElapsed;
    {
      Machine machine("test", std::move(host), settings);
      MachineBinding binding(machine);
      DrawAndRead();
      ASSERT_EQ(seen.waits, pauseWaits) << "the pause did not wait until the host resumed it";
      for (const EmulatedDuration elapsed : seen.elapsedDuringWaits) {
        EXPECT_EQ(elapsed, seen.elapsedDuringWaits.front()) << "the machine clock moved while paused";
      }
      // Resumed, the machine goes on from the resume: the first pace after it (a read's or a
      // refresh's) waits only for the work since the pause, not for the second of real time the
      // pause took.
      ASSERT_GE(reads.size(), 6U);
      ASSERT_FALSE(seen.sleeps.empty());
      const auto firstSleepAfter = std::find_if(seen.sleeps.begin(), seen.sleeps.end(),
                                                [&](RealClock::time_point at) { return at > seen.resumedAt; });
      ASSERT_NE(firstSleepAfter, seen.sleeps.end());
      const EmulatedDuration sincePause =
          seen.elapsedAtSleeps[static_cast<std::size_t>(firstSleepAfter - seen.sleeps.begin())] - seen.elapsedDuringWaits.front();
      EXPECT_EQ(*firstSleepAfter, seen.resumedAt + sincePause);
      for (const ReadSeen& read : reads) pausedElapsed.push_back(read.elapsed);
    }
    const ControlledRun plain = RunWith(Speed::Times(1), {});
    EXPECT_EQ(pausedElapsed, ElapsedAtReads(plain)) << "a pause changed what the reads cost";
  }
}

void ReadsWithoutDrawing() {
  SetScreenMode(12);
  for (int i = 0; i < kReads; ++i) {
    for (int j = 0; j < 100; ++j) EmptyLoopIteration();
    PollKey();
  }
}

// Where pictures are shown a read seldom sleeps, but a pause asked for before it is still taken
// there, before the next read, though no new picture comes to take it at.
TEST(PauseTest, IsTakenAtTheReadWherePicturesAreShown) {
  std::vector<ReadSeen> reads;
  auto host = std::make_unique<ControlledHost>(ControlledHost::Plan{{4, [](RunControls& c) { c.TogglePause(); }}}, 3, &reads);
  host->showsPictures = true;
  ControlledHost& seen = *host;
  Settings settings;
  settings.speed = Speed::Times(1);
  Machine machine("test", std::move(host), settings);
  MachineBinding binding(machine);
  ReadsWithoutDrawing();
  EXPECT_EQ(seen.waits, 3) << "the pause did not wait until the host resumed it";
  EXPECT_EQ(seen.readsAtFirstWait, 4U) << "the pause was not taken at the read after the one it was asked at";
}

TEST(PauseTest, HoldsAFlatOutMachineToo) {
  const ControlledRun paused = RunWith(Speed::Unpaced(), {{2, [](RunControls& c) { c.TogglePause(); }}}, 10);
  const ControlledRun plain = RunWith(Speed::Unpaced(), {});
  EXPECT_EQ(ElapsedAtReads(paused), ElapsedAtReads(plain));
  EXPECT_EQ(paused.snapshot, plain.snapshot);
}

TEST(PauseTest, AnEndAskedForWhilePausedEndsTheRun) {
  const ControlledRun run = RunWith(Speed::Times(1), {{3, [](RunControls& c) { c.TogglePause(); }}}, 1'000'000, 5);
  ClearEndRequest();
  EXPECT_EQ(run.status, kLostDeviceStatus);
  EXPECT_EQ(run.reads.size(), 3U) << "the run went on past the read it was paused at";
}

// Speed up at read 3, back at read 7: the reads cost the same emulated time and the screen ends
// the same; between reads 3 and 7 real time runs at half the emulated time, after it at par.
TEST(SpeedControlTest, ChangesThePaceAndNothingElse) {
  const ControlledRun plain = RunWith(Speed::Times(1), {});
  const ControlledRun changed = RunWith(Speed::Times(1), {{3, [](RunControls& c) { c.Faster(); }},
                                                {7, [](RunControls& c) { c.BackToStartSpeed(); }}});
  ASSERT_EQ(changed.reads.size(), static_cast<std::size_t>(kReads));
  EXPECT_EQ(ElapsedAtReads(changed), ElapsedAtReads(plain));
  EXPECT_EQ(changed.snapshot, plain.snapshot);
  const auto realBetween = [&](const ControlledRun& run, int from, int to) { return run.reads[to].real - run.reads[from].real; };
  const auto emulatedBetween = [&](int from, int to) { return plain.reads[to].elapsed - plain.reads[from].elapsed; };
  ExpectSpan(realBetween(changed, 4, 6), emulatedBetween(4, 6), 2);
  ExpectSpan(realBetween(changed, 8, 11), emulatedBetween(8, 11), 1);
  ExpectSpan(realBetween(plain, 4, 6), emulatedBetween(4, 6), 1);
}

TEST(SpeedControlTest, SlowerFromFlatOutStartsPacing) {
  const ControlledRun run = RunWith(Speed::Unpaced(), {{2, [](RunControls& c) { c.Slower(); }}});
  ASSERT_EQ(run.reads.size(), static_cast<std::size_t>(kReads));
  EXPECT_EQ(run.reads[1].real, kStart) << "flat out, no read waited";
  // 100x, the fastest listed speed.
  ExpectSpan(run.reads[6].real - run.reads[4].real, run.reads[6].elapsed - run.reads[4].elapsed, 100);
}

}  // namespace
}  // namespace velmo
