// The monitor's refreshes on the machine clock: the count and the boundaries, exact for any
// emulated time; the machine showing at each boundary a charge crosses, years into a run; and the
// error ending's wait, which runs by whole refreshes whatever real time does.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "delay_loop.h"
#include "errors.h"
#include "graphics.h"
#include "hosts/headless/host.h"
#include "machine/key_queue.h"
#include "machine/machine.h"
#include "machine/refresh_schedule.h"
#include "program.h"
#include "screen.h"
#include "test_support.h"

namespace velmo {
namespace {

using std::chrono::nanoseconds;
using std::chrono::seconds;

constexpr std::int64_t kTenYearsSeconds = 10LL * 365 * 86400;  // 315,360,000 s

struct CountCase {
  const char* name;
  nanoseconds time;
  int rateHz;
  std::int64_t refresh;  // floor(time x rate / 1 s), worked out by hand
};

void PrintTo(const CountCase& testCase, std::ostream* out) { *out << testCase.name; }

class RefreshCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(RefreshCount, IsTheWholeRefreshesSinceTheStart) {
  EXPECT_EQ(RefreshAt(GetParam().time, GetParam().rateHz), GetParam().refresh);
}

// 1/70 s is 14,285,714.29 ns and 1/60 s 16,666,666.67 ns.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefreshCount,
    ::testing::Values(CountCase{"Start", nanoseconds(0), 70, 0},
                      CountCase{"JustBeforeTheFirst", nanoseconds(14'285'714), 70, 0},
                      CountCase{"TheFirst", nanoseconds(14'285'715), 70, 1},
                      CountCase{"OneSecond", seconds(1), 70, 70},
                      CountCase{"JustBeforeOneSecondAt60", seconds(1) - nanoseconds(1), 60, 59},
                      CountCase{"ThirdAt60", nanoseconds(50'000'000), 60, 3},
                      // time x 70 in nanoseconds would not fit 64 bits past about 4.2 years.
                      CountCase{"TenYears", seconds(kTenYearsSeconds), 70, kTenYearsSeconds * 70},
                      CountCase{"TenYearsAndOneRefresh", seconds(kTenYearsSeconds) + nanoseconds(14'285'715), 70,
                                kTenYearsSeconds * 70 + 1},
                      CountCase{"TwoHundredYearsAt60", seconds(20 * kTenYearsSeconds) + nanoseconds(16'666'666), 60,
                                20 * kTenYearsSeconds * 60}),
    testing::CaseName());

struct StartCase {
  const char* name;
  std::int64_t refresh;
  int rateHz;
  nanoseconds start;  // ceil(refresh x 1 s / rate)
};

void PrintTo(const StartCase& testCase, std::ostream* out) { *out << testCase.name; }

class RefreshStartTime : public ::testing::TestWithParam<StartCase> {};

TEST_P(RefreshStartTime, IsTheFirstNanosecondOfTheRefresh) {
  EXPECT_EQ(RefreshStart(GetParam().refresh, GetParam().rateHz), GetParam().start);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefreshStartTime,
    ::testing::Values(StartCase{"Zero", 0, 70, nanoseconds(0)}, StartCase{"First", 1, 70, nanoseconds(14'285'715)},
                      StartCase{"Second", 2, 70, nanoseconds(28'571'429)}, StartCase{"Seventieth", 70, 70, seconds(1)},
                      StartCase{"FirstAt60", 1, 60, nanoseconds(16'666'667)},
                      StartCase{"ThirdAt60", 3, 60, nanoseconds(50'000'000)},
                      StartCase{"TenYearsAndOne", kTenYearsSeconds * 70 + 1, 70,
                                seconds(kTenYearsSeconds) + nanoseconds(14'285'715)}),
    testing::CaseName());

// Both sides of every boundary of the first two seconds, at both rates: the count and the
// boundaries agree (a time is in the refresh whose start is at or before it, the next after it).
TEST(RefreshSchedule, EveryNanosecondBelongsToTheRefreshWhoseBoundsHoldIt) {
  for (const int rate : {60, 70}) {
    for (std::int64_t refresh = 1; refresh <= 2 * rate; ++refresh) {
      const nanoseconds start = RefreshStart(refresh, rate);
      EXPECT_EQ(RefreshAt(start, rate), refresh) << rate << " Hz, refresh " << refresh;
      EXPECT_EQ(RefreshAt(start - nanoseconds(1), rate), refresh - 1) << rate << " Hz, refresh " << refresh;
      EXPECT_EQ(NextRefreshAfter(start - nanoseconds(1), rate), start) << rate << " Hz, refresh " << refresh;
      EXPECT_EQ(NextRefreshAfter(start, rate), RefreshStart(refresh + 1, rate)) << rate << " Hz, refresh " << refresh;
    }
  }
}

// ---- The machine at its refreshes ----

// The times and phases of the pictures the machine shows.
class RefreshWatcher : public PictureObserver {
 public:
  void Shown(const VisiblePicture& picture, Timestamp at) override {
    times.push_back(at);
    phases.push_back(picture.Phase());
  }
  void Finish(const VisiblePicture&, Timestamp) override {}

  std::vector<Timestamp> times;
  std::vector<BlinkPhase> phases;
};

// Ten years of one charge (a machine left running), then a refresh at a time: the refresh count
// of 22,075,200,000 is a multiple of 32, so the cursor and the blinking characters are on there,
// the cursor off 8 refreshes later and the characters off 16 later.
TEST(MachineRefresh, YearsIntoARunTheBlinkKeepsItsPhase) {
  testing::HeadlessMachine headless;
  Machine& machine = headless.machine();
  auto watcher = std::make_unique<RefreshWatcher>();
  RefreshWatcher& seen = *watcher;
  machine.Observe(std::move(watcher));
  machine.clock.Charge(seconds(kTenYearsSeconds) - machine.clock.Elapsed() - nanoseconds(1));
  ASSERT_EQ(seen.times.size(), 1U) << "one picture for the refreshes one charge crosses";
  EXPECT_EQ(seen.times[0], nanoseconds(14'285'715)) << "shown as the first of them";
  EXPECT_EQ(seen.phases[0], (BlinkPhase{true, true})) << "in the first's phase";
  for (int i = 0; i <= 16; ++i) machine.clock.Charge(machine.clock.AlarmTime() - machine.clock.Elapsed());
  ASSERT_EQ(seen.times.size(), 18U);
  EXPECT_EQ(seen.times[1], seconds(kTenYearsSeconds));
  EXPECT_EQ(seen.times[17], seconds(kTenYearsSeconds) + nanoseconds(228'571'429));  // 16/70 s later, rounded up
  EXPECT_EQ(seen.phases[1], (BlinkPhase{true, true}));
  EXPECT_EQ(seen.phases[8], (BlinkPhase{true, true}));    // refresh 7 after
  EXPECT_EQ(seen.phases[9], (BlinkPhase{true, false}));   // 8 after: the cursor off
  EXPECT_EQ(seen.phases[17], (BlinkPhase{false, true}));  // 16 after: the characters off, the cursor on
}

// A host that shows pictures, with the test's real clock (a sleep moves it on at once), that
// logs its shows and sleeps in order with the machine clock at each.
class ShowingHost : public Host {
 public:
  void Open(const std::string&) override {}
  void Show(const VisiblePicture& picture) override {
    const std::uint8_t topLeft = picture.Image().pixels.empty() ? 0 : picture.Image().pixels[0];
    events.push_back({Kind::kShow, CurrentMachine().clock.Elapsed(), now_, topLeft});
  }
  void CollectKeys(KeyQueue&, long) override {}
  bool WaitForKey() override { return true; }
  void Close() override {}
  [[nodiscard]] Clock::time_point Now() const override { return now_; }
  void SleepUntil(Clock::time_point wakeUp) override {
    now_ = wakeUp;
    events.push_back({Kind::kSleep, CurrentMachine().clock.Elapsed(), now_, 0});
  }

  enum class Kind { kShow, kSleep };
  struct Event {
    Kind kind;
    EmulatedDuration elapsed;
    Clock::time_point real;
    std::uint8_t topLeft;  // the picture's first pixel, for a show
  };
  std::vector<Event> events;

 private:
  Clock::time_point now_ = Clock::time_point{} + std::chrono::hours(1);
};

void FillsThenNothing() {
  SetScreenMode(12);
  for (int i = 0; i < 6; ++i) FillBox(0, 0, 639, 479, static_cast<Int16>(1 + i));  // 16.35 ms each
  for (int i = 0; i < 4000; ++i) EmptyLoopIteration();                            // 92 ms, nothing drawn
}

void FillsAndReads() {
  SetScreenMode(12);
  for (int i = 0; i < 6; ++i) {
    FillBox(0, 0, 639, 479, static_cast<Int16>(1 + i));
    PollKey();
  }
}

// What a paced run on a ShowingHost did: its sleeps and shows, and the real time it began.
struct PacedRun {
  std::vector<ShowingHost::Event> events;
  Host::Clock::time_point start;
};

PacedRun RunPaced(void (*routine)()) {
  Settings settings;
  settings.speed = Speed::Times(1);
  auto host = std::make_unique<ShowingHost>();
  ShowingHost& seen = *host;
  Machine machine("test", std::move(host), settings);
  MachineBinding binding(machine);
  const Host::Clock::time_point start = seen.Now();
  routine();
  return {seen.events, start};
}

struct PacedShows {
  int sleeps = 0;
  int shows = 0;
};

// Runs `routine` paced on a ShowingHost: its sleeps and shows, each sleep checked to catch real
// time up with the machine clock exactly.
PacedShows RunPacedOnShowingHost(void (*routine)()) {
  const PacedRun seen = RunPaced(routine);
  const Host::Clock::time_point start = seen.start;
  PacedShows counted;
  for (std::size_t i = 0; i < seen.events.size(); ++i) {
    const ShowingHost::Event& event = seen.events[i];
    if (event.kind == ShowingHost::Kind::kSleep) {
      ++counted.sleeps;
      EXPECT_EQ(event.real - start, event.elapsed) << "event " << i << ": real time caught up";
    } else {
      ++counted.shows;
    }
  }
  return counted;
}

// A program that reads between its drawings wakes once a shown picture: each refresh that
// changed the picture sleeps up to its time, and the reads between, less than the read slack
// (50 ms) ahead of real time, do not sleep.
TEST(MachineRefresh, ReadsBetweenTheDrawingsLeaveTheWakeUpsToTheShownPictures) {
  const PacedShows counted = RunPacedOnShowingHost(FillsAndReads);
  // Refreshes at 14.29 ms (in the mode set), then at 33.3 to 116.7 ms, one inside each fill.
  EXPECT_EQ(counted.shows, 1 + 6);
  EXPECT_EQ(counted.sleeps, 1 + 6) << "one sleep for each picture shown, none at the reads";
}

void ReadsWithNothingDrawn() {
  SetScreenMode(12);
  for (int i = 0; i < 200; ++i) {
    for (int j = 0; j < 100; ++j) EmptyLoopIteration();  // 2.3 ms
    PollKey();
  }
}

// A program that reads with nothing new to show sleeps at a read once it is more than 50 ms ahead
// of real time, and then up to the next refresh (mode 12's at ceil(k x 1 s / 60)), so that a
// picture drawn after it would be shown without a wake-up of its own.
TEST(MachineRefresh, ReadsWithNothingNewSleepOnceFarAheadUntilTheNextRefresh) {
  const PacedRun seen = RunPaced(ReadsWithNothingDrawn);
  const Host::Clock::time_point start = seen.start;
  // The test's clock moves only at sleeps: each sleep starts at the real time the last one woke.
  int sleeps = 0;
  std::chrono::nanoseconds woke{0};
  for (const ShowingHost::Event& event : seen.events) {
    if (event.kind != ShowingHost::Kind::kSleep) continue;
    const auto real = std::chrono::duration_cast<std::chrono::nanoseconds>(event.real - start);
    if (real == event.elapsed) {  // the mode set's pictures, each shown at its time
      woke = real;
      continue;
    }
    ++sleeps;
    const long long refresh = (real.count() * 60 + 500'000'000LL) / 1'000'000'000LL;
    EXPECT_EQ(real.count(), (refresh * 1'000'000'000LL + 59) / 60) << "sleep " << sleeps << " wakes at a refresh";
    EXPECT_GT(event.elapsed - woke, std::chrono::milliseconds(50)) << "sleep " << sleeps << " before 50 ms ahead";
    EXPECT_LE(event.elapsed - woke, std::chrono::milliseconds(50) + std::chrono::microseconds(2'300 + 60))
        << "sleep " << sleeps << " not at the first read past 50 ms ahead";
    EXPECT_GE(real, event.elapsed) << "sleep " << sleeps << " wakes before the machine clock";
    EXPECT_LT(real - event.elapsed, std::chrono::nanoseconds(1'000'000'000 / 60 + 1)) << "sleep " << sleeps << " past the next refresh";
    woke = real;
  }
  // 30 ms of mode set and 472 ms of reads, a sleep every 50 to 69 ms.
  EXPECT_GE(sleeps, 6);
  EXPECT_LE(sleeps, 10);
}

void ReadsThenDraws() {
  SetScreenMode(12);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4000; ++j) EmptyLoopIteration();  // 92 ms, nothing drawn
    PollKey();
    if (i % 2 == 1) {
      for (int j = 0; j < 2000; ++j) EmptyLoopIteration();  // 46 ms: the frame comes refreshes later
    }
    FillBox(0, 0, 639, 479, static_cast<Int16>(1 + i));  // 16.35 ms, seen at the refresh after it
  }
  for (int j = 0; j < 1000; ++j) EmptyLoopIteration();  // 23 ms: the last fill is seen too
}

// A program that draws its frame after one read, far ahead of real time there, wakes once a
// frame: the read sleeps up to the next refresh, and the frame's picture at that refresh or the
// next is shown without a sleep of its own, at most a refresh early; a frame that comes later
// than that (every other one here) sleeps for itself.
TEST(MachineRefresh, AFrameDrawnAfterAReadThatSleptNeedsNoWakeUpOfItsOwn) {
  const PacedRun seen = RunPaced(ReadsThenDraws);
  const Host::Clock::time_point start = seen.start;
  int sleepsAfterTheModeSet = 0;
  int fillsShown = 0;
  std::uint8_t shown = 0;
  const EmulatedDuration period{1'000'000'000 / 60 + 1};
  for (std::size_t i = 0; i < seen.events.size(); ++i) {
    const ShowingHost::Event& event = seen.events[i];
    if (event.elapsed < std::chrono::milliseconds(60)) continue;  // the mode set and its first pictures
    if (event.kind == ShowingHost::Kind::kSleep) {
      ++sleepsAfterTheModeSet;
      continue;
    }
    if (event.topLeft == shown) continue;  // nothing new
    shown = event.topLeft;
    ++fillsShown;
    // The refresh shown: mode 12's last before the machine clock, at ceil(k x 1 s / 60).
    const long long k = event.elapsed.count() * 60 / 1'000'000'000LL;
    const EmulatedDuration refresh{(k * 1'000'000'000LL + 59) / 60};
    const auto real = std::chrono::duration_cast<std::chrono::nanoseconds>(event.real - start);
    EXPECT_LE(refresh - real, period) << "show " << i << " more than a refresh early";
    EXPECT_GE(event.elapsed - real, EmulatedDuration{0}) << "show " << i << " later than the machine clock";
  }
  EXPECT_EQ(fillsShown, 4);
  EXPECT_EQ(sleepsAfterTheModeSet, 4 + 2) << "one wake-up a frame, at its read, and one for each late frame";
}

// Paced, a drawing between reads is seen drawn at its period speed: at each refresh that changed
// the picture the machine first sleeps until real time has caught up with the machine clock, then
// shows; a refresh with nothing new is shown without a sleep.
TEST(MachineRefresh, PacedRealTimeIsKeptAtEveryRefreshThatChangedThePicture) {
  const PacedRun seen = RunPaced(FillsThenNothing);
  const Host::Clock::time_point start = seen.start;
  int sleeps = 0;
  int shows = 0;
  int showsWithoutSleep = 0;
  for (std::size_t i = 0; i < seen.events.size(); ++i) {
    const ShowingHost::Event& event = seen.events[i];
    if (event.kind == ShowingHost::Kind::kSleep) {
      ++sleeps;
      EXPECT_EQ(event.real - start, event.elapsed) << "event " << i << ": real time caught up";
      ASSERT_LT(i + 1, seen.events.size());
      EXPECT_EQ(seen.events[i + 1].kind, ShowingHost::Kind::kShow) << "event " << i << ": the sleep is for a show";
    } else {
      ++shows;
      if (i == 0 || seen.events[i - 1].kind != ShowingHost::Kind::kSleep) ++showsWithoutSleep;
    }
  }
  // The mode set (0 to 30 ms) crosses the text mode's first refresh at 14.29 ms, then mode 12's
  // come every 16.67 ms: the fills (to 128.1 ms) cross those at 33.3, 50, 66.7, 83.3, 100 and
  // 116.7 ms, each showing the colour before, and the loop (to 220.1 ms) those at 133.3 to
  // 216.7: the first shows the last fill, five nothing new.
  EXPECT_EQ(shows, 1 + 6 + 6);
  EXPECT_EQ(sleeps, 1 + 6 + 1);
  EXPECT_EQ(showsWithoutSleep, 5) << "the loop's refreshes show nothing new";
}

// A host that wants the display as it stands at read 3 (as the page's hold does), logging each
// show with the read before it and the picture's top left pixel.
class HoldingHost : public Host {
 public:
  void Open(const std::string&) override {}
  void Show(const VisiblePicture& picture) override { shows.push_back({lastRead_, picture.Image().pixels[0]}); }
  [[nodiscard]] bool WantsPictureAtRead(long readNumber) const override { return readNumber == 3; }
  void CollectKeys(KeyQueue&, long readNumber) override { lastRead_ = readNumber; }
  bool WaitForKey() override { return true; }
  void Close() override {}

  std::vector<std::pair<long, int>> shows;

 private:
  long lastRead_ = 0;
};

void PixelThenReadFiveTimes() {
  SetScreenMode(12);
  for (int i = 1; i <= 5; ++i) {
    FillBox(0, 0, 0, 0, static_cast<Int16>(i));
    PollKey();
  }
}

// The five reads come within a millisecond of the mode set, between two refreshes: only the
// mode set's charge crosses one (the start-up screen) and the read the host asked for is shown.
TEST(MachineRefresh, AHostThatWantsTheDisplayAtAReadIsShownItThere) {
  auto host = std::make_unique<HoldingHost>();
  HoldingHost& seen = *host;
  Machine machine("test", std::move(host), Settings{});
  MachineBinding binding(machine);
  PixelThenReadFiveTimes();
  EXPECT_EQ(seen.shows, (std::vector<std::pair<long, int>>{{0, 0}, {3, 3}}));
}

// ---- The error ending's wait ----

// A host with a keyboard whose key comes at the `keyAtCollect`-th look during the wait, and
// whose real clock jumps by `realStep` at every look at it: a wait's emulated time must not
// depend on it.
class WaitingHost : public Host {
 public:
  WaitingHost(int keyAtCollect, nanoseconds realStep) : keyAtCollect_(keyAtCollect), realStep_(realStep) {}
  void Open(const std::string&) override {}
  void Show(const VisiblePicture&) override {}
  void CollectKeys(KeyQueue& queue, long) override {
    collectTimes.push_back(CurrentMachine().clock.Elapsed());
    if (static_cast<int>(collectTimes.size()) == keyAtCollect_) queue.Push("k");
  }
  bool WaitForKey() override { return true; }
  void Close() override {}
  [[nodiscard]] Clock::time_point Now() const override {
    now_ += realStep_;
    return now_;
  }
  void SleepUntil(Clock::time_point wakeUp) override {
    if (wakeUp > now_) now_ = wakeUp;
  }

  std::vector<EmulatedDuration> collectTimes;

 private:
  int keyAtCollect_;
  nanoseconds realStep_;
  mutable Clock::time_point now_{};
};

void ErrorAtOnce() { SetScreenMode(5); }  // no such mode

struct WaitRun {
  std::vector<EmulatedDuration> collectTimes;
  long waitSteps = 0;
  long reads = 0;
};

WaitRun RunErrorEnding(Speed speed, nanoseconds realStep) {
  Settings settings;
  settings.speed = speed;
  // Looks 1 and 2 are before the wait (the typed-ahead keys dropped, then the read); the key
  // comes at the 5th wait step.
  auto host = std::make_unique<WaitingHost>(2 + 5, realStep);
  WaitingHost& seen = *host;
  Machine machine("test", std::move(host), settings);
  MachineBinding binding(machine);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunOnMachine(machine, ErrorAtOnce), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Illegal function call in module test     at address 0000:0001\n");
  return {seen.collectTimes, machine.WaitSteps(), machine.KeyboardReads()};
}

TEST(ErrorEndingWait, RunsByWholeRefreshesWhateverRealTimeDoes) {
  const WaitRun paced = RunErrorEnding(Speed::Times(1), nanoseconds(0));
  ASSERT_EQ(paced.collectTimes.size(), 7U);
  EXPECT_EQ(paced.waitSteps, 5);
  EXPECT_EQ(paced.reads, 1) << "the wait is one keyboard read";
  // Each step ends on a refresh boundary of the text mode: 1/70 s apart, to the nanosecond that
  // rounding up each boundary leaves.
  for (std::size_t i = 3; i < paced.collectTimes.size(); ++i) {
    const EmulatedDuration step = paced.collectTimes[i] - paced.collectTimes[i - 1];
    EXPECT_TRUE(step == nanoseconds(14'285'714) || step == nanoseconds(14'285'715)) << "step " << i - 1 << ": " << step.count();
  }
  EXPECT_LE(paced.collectTimes[2] - paced.collectTimes[1], nanoseconds(14'285'715)) << "to the first boundary";
  EXPECT_GT(paced.collectTimes[2], paced.collectTimes[1]);
  // Real time a second a look, or flat out, or three times faster: the same emulated times.
  EXPECT_EQ(RunErrorEnding(Speed::Times(1), std::chrono::seconds(1)).collectTimes, paced.collectTimes);
  EXPECT_EQ(RunErrorEnding(Speed::Unpaced(), nanoseconds(0)).collectTimes, paced.collectTimes);
  EXPECT_EQ(RunErrorEnding(Speed::Times(3), std::chrono::milliseconds(7)).collectTimes, paced.collectTimes);
}

// Headless, a key not there at the error ending's read never comes: the run ends at once, flat
// out and paced alike (paced, a wait for it would last for ever).
TEST(ErrorEndingWait, WithoutAKeyboardEndsAtItsRead) {
  for (const Speed speed : {Speed::Unpaced(), Speed::Times(1000)}) {
    SCOPED_TRACE(speed.paced ? "paced" : "flat out");
    Settings settings;
    settings.speed = speed;
    testing::HeadlessMachine headless({}, settings);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunOnMachine(headless.machine(), ErrorAtOnce), 1);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(headless.machine().WaitSteps(), 0);
  }
}

}  // namespace
}  // namespace velmo
