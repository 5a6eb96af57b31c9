// The machine clock: its arithmetic, pacing against an injected real clock, the
// resynchronisation after a stall, the speed factor and VELMO_SPEED.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "delay_loop.h"
#include "errors.h"
#include "graphics.h"
#include "hosts/headless/host.h"
#include "machine/clock.h"
#include "program.h"
#include "screen.h"
#include "test_support.h"

namespace velmo {
namespace {

using std::chrono::milliseconds;
using RealClock = MachineClock::RealClock;

// A real time an hour past the clock's epoch, so that a time_point left at its default value
// cannot pass for it.
const RealClock::time_point kStart = RealClock::time_point{} + std::chrono::hours(1);

// ---- The clock's arithmetic ----

TEST(MachineClockTest, UnpacedNeverWaits) {
  MachineClock clock;
  clock.Start(kStart);
  clock.Charge(milliseconds(500));
  EXPECT_EQ(clock.WakeUpTime(kStart), std::nullopt);
}

// One pace and the wait it must give: realWait is charged divided by factor, so 25 ms of machine
// time at factor 2 takes 12.5 ms of real time.
struct SpeedCase {
  const char* name;
  double factor;
  std::chrono::microseconds charged;
  std::chrono::microseconds realWait;  // from the start
};

// GoogleTest finds this overload through the argument's namespace and prints the case by its name
// instead of dumping its bytes.
void PrintTo(const SpeedCase& testCase, std::ostream* out) { *out << testCase.name; }

class PacedClock : public ::testing::TestWithParam<SpeedCase> {};

// The question is asked 1 ms after the start, yet the answer is counted from the start: at factor
// 0.1 a charge of 25 ms gives kStart + 250 ms, not 251. WakeUpTime returns a point in time, not a
// duration still to wait.
TEST_P(PacedClock, WakesWhenRealTimeTimesTheSpeedAgrees) {
  MachineClock clock(Speed::Times(GetParam().factor));
  clock.Start(kStart);
  clock.Charge(GetParam().charged);
  EXPECT_EQ(clock.WakeUpTime(kStart + milliseconds(1)), kStart + GetParam().realWait);
}

// Each wait has to be longer than the 1 ms already gone when the question is asked. That is why
// the factor of 1000 is charged 2000 ms: 25 ms would be due after 25 µs, already past, and give no
// wake-up time.
INSTANTIATE_TEST_SUITE_P(Cases, PacedClock,
                         ::testing::Values(SpeedCase{"ReferencePc", 1, milliseconds(25), milliseconds(25)},
                                           SpeedCase{"Twice", 2, milliseconds(25), milliseconds(12) + std::chrono::microseconds(500)},
                                           SpeedCase{"Tenth", 0.1, milliseconds(25), milliseconds(250)},
                                           SpeedCase{"Thousand", 1000, milliseconds(2000), milliseconds(2)}),
                         testing::CaseName());

// If the 40 ms before Start counted, the answer would be kStart + 50 ms.
TEST(MachineClockTest, CountsFromTheStartNotFromTheFirstCharge) {
  MachineClock clock(Speed::Times(1));
  clock.Charge(milliseconds(40));  // before the start: not owed to real time
  clock.Start(kStart);
  clock.Charge(milliseconds(10));
  EXPECT_EQ(clock.WakeUpTime(kStart), kStart + milliseconds(10));
}

// The first WakeUpTime call takes the place of Start: it returns no wait and drops the 40 ms
// charged so far, so only the later 10 ms are owed from that moment.
TEST(MachineClockTest, WithoutAStartTheFirstPacingPointStartsIt) {
  MachineClock clock(Speed::Times(1));
  clock.Charge(milliseconds(40));
  EXPECT_EQ(clock.WakeUpTime(kStart), std::nullopt);
  clock.Charge(milliseconds(10));
  EXPECT_EQ(clock.WakeUpTime(kStart), kStart + milliseconds(10));
}

// Real time stays at 90 ms while the machine goes from 10 to 80 to 110 ms. The calls that return
// nothing must leave the starting point alone, or the last 30 ms would be counted from 90 and give
// 120.
TEST(MachineClockTest, ASmallLagIsCaughtUpWithoutWaiting) {
  MachineClock clock(Speed::Times(1));
  clock.Start(kStart);
  clock.Charge(milliseconds(10));
  EXPECT_EQ(clock.WakeUpTime(kStart + milliseconds(90)), std::nullopt);  // 80 ms behind
  clock.Charge(milliseconds(70));
  EXPECT_EQ(clock.WakeUpTime(kStart + milliseconds(90)), std::nullopt);  // still 10 ms behind
  clock.Charge(milliseconds(30));
  EXPECT_EQ(clock.WakeUpTime(kStart + milliseconds(90)), kStart + milliseconds(110));
}

// Machine time stands at 10 ms, so the lag is 1 ms over the limit and the first call moves the
// starting point to resumed. Without that, the next 20 ms would be due at kStart + 30 ms, long
// past, and the machine would run unpaced until it had caught up.
TEST(MachineClockTest, AStallOfMoreThanTheResyncLagStartsAfreshInsteadOfRacing) {
  MachineClock clock(Speed::Times(1));
  clock.Start(kStart);
  clock.Charge(milliseconds(10));
  const RealClock::time_point resumed = kStart + milliseconds(10) + MachineClock::kResyncLag + milliseconds(1);
  EXPECT_EQ(clock.WakeUpTime(resumed), std::nullopt);
  clock.Charge(milliseconds(20));
  EXPECT_EQ(clock.WakeUpTime(resumed), resumed + milliseconds(20));
}

// The limit itself does not restart the count; only a greater lag does. A restart here would put
// the wake-up at twice kResyncLag plus 5 ms.
TEST(MachineClockTest, ALagOfExactlyTheResyncLagIsStillCaughtUp) {
  MachineClock clock(Speed::Times(1));
  clock.Start(kStart);
  EXPECT_EQ(clock.WakeUpTime(kStart + MachineClock::kResyncLag), std::nullopt);
  clock.Charge(MachineClock::kResyncLag + milliseconds(5));
  EXPECT_EQ(clock.WakeUpTime(kStart + MachineClock::kResyncLag), kStart + MachineClock::kResyncLag + milliseconds(5));
}

// ---- Pacing at the keyboard reads, through the host's clock ----

// A headless host whose clock is the test's: sleeping moves it on at once.
class FakeClockHost : public HeadlessHost {
 public:
  // Both pointers are borrowed: the test reads the clock and the sleeps while the machine owns the
  // host.
  FakeClockHost(RealClock::time_point* now, std::vector<RealClock::time_point>* sleeps) : now_(now), sleeps_(sleeps) {}
  [[nodiscard]] Clock::time_point Now() const override { return *now_; }
  void SleepUntil(Clock::time_point wakeUp) override {
    sleeps_->push_back(wakeUp);
    *now_ = wakeUp;
  }

 private:
  RealClock::time_point* now_;
  std::vector<RealClock::time_point>* sleeps_;
};

// A machine on the fake clock. The order of the members matters: now and sleeps come before
// machine_, so they exist when the host receives their addresses and outlive it, and binding_
// comes after the machine it binds.
class PacedMachine {
 public:
  explicit PacedMachine(std::optional<Speed> speed, std::vector<ScriptedKey> keys = {})
      : machine_("test", std::make_unique<FakeClockHost>(&now, &sleeps), WithSpeed(speed, std::move(keys))),
        binding_(machine_) {}
  Machine& machine() { return machine_; }
  RealClock::time_point now = kStart;
  std::vector<RealClock::time_point> sleeps;

 private:
  static Settings WithSpeed(std::optional<Speed> speed, std::vector<ScriptedKey> keys) {
    Settings settings;
    settings.host = HostKind::kHeadless;
    settings.speed = speed;
    settings.keys = std::move(keys);
    return settings;
  }
  Machine machine_;
  MachineBinding binding_;
};

// The wait includes the read's own cost: mode set 30,000 µs, full-screen box 16,350 and read 60
// make 46,410 µs from kStart. The fake clock moves only by sleeping, so the second read finds no
// other debt.
TEST(PacingTest, AKeyboardReadSleepsUntilRealTimeCatchesUp) {
  PacedMachine paced(Speed::Times(1));
  SetScreenMode(12);
  FillBox(0, 0, 639, 479, 1);
  PollKey();
  ASSERT_EQ(paced.sleeps.size(), 1U);
  EXPECT_EQ(paced.sleeps[0], kStart + paced.machine().clock.Elapsed());
  PollKey();  // another read: only its own cost to wait for
  ASSERT_EQ(paced.sleeps.size(), 2U);
  EXPECT_EQ(paced.sleeps[1] - paced.sleeps[0], std::chrono::microseconds(60));
}

TEST(PacingTest, TheSpeedFactorDividesTheWait) {
  PacedMachine paced(Speed::Times(4));
  SetScreenMode(12);
  for (int i = 0; i < 1000; ++i) EmptyLoopIteration();
  PollKey();
  ASSERT_EQ(paced.sleeps.size(), 1U);
  // A mode set (30,000 µs), 1000 empty iterations (23,000) and a read (60), at four times the pace.
  EXPECT_EQ(paced.sleeps[0] - kStart, std::chrono::microseconds(13'265));
}

// Drawing only adds to the debt: 30,000 µs for the mode and 100 circles at 1,900 make 220,000 µs,
// and none of it is slept off without a read.
TEST(PacingTest, NothingWaitsBetweenKeyboardReads) {
  PacedMachine paced(Speed::Times(1));
  SetScreenMode(12);
  for (int i = 0; i < 100; ++i) DrawCircle(320, 240, 10, 2);
  EXPECT_TRUE(paced.sleeps.empty());
}

// The first read finds 30,060 µs of machine time against 5 s of real time, a lag over kResyncLag,
// so it sleeps not at all and counts afresh from there.
TEST(PacingTest, AfterAStallTheMachineGoesOnFromNow) {
  PacedMachine paced(Speed::Times(1));
  SetScreenMode(12);
  paced.now += std::chrono::seconds(5);  // the process was suspended
  PollKey();
  EXPECT_TRUE(paced.sleeps.empty());
  const RealClock::time_point resumed = paced.now;
  DrawCircle(320, 240, 10, 2);
  PollKey();
  ASSERT_EQ(paced.sleeps.size(), 1U);
  EXPECT_EQ(paced.sleeps[0] - resumed, std::chrono::microseconds(1'900 + 60));  // a circle and a read
}

TEST(PacingTest, UnsetSpeedInAMachineIsUnpaced) {
  PacedMachine paced(std::nullopt);
  SetScreenMode(12);
  PollKey();
  EXPECT_TRUE(paced.sleeps.empty());
}

// The second call throws, as there is no mode 5, and charges nothing, so the clock holds just the
// first mode set when the error is handled.
void FailAfterAModeSet() {
  SetScreenMode(12);
  SetScreenMode(5);
}

// The scripted key ends the wait that follows the message. Two moments are checked: the first
// sleep, before the 60 µs of the awaited read are charged, and the last, after them.
TEST(PacingTest, TheErrorEndingsMessageIsPacedBeforeItsWait) {
  PacedMachine paced(Speed::Times(1), {{1, "x"}});
  EXPECT_EQ(RunOnMachine(paced.machine(), FailAfterAModeSet), 1);
  ASSERT_FALSE(paced.sleeps.empty());
  // The message is on the screen for as long as the reference PC took to print it before the key
  // is read; then the awaited read itself.
  const EmulatedDuration beforeRead = paced.machine().clock.Elapsed() - std::chrono::microseconds(60);
  EXPECT_EQ(paced.sleeps.front(), kStart + beforeRead);
  // A lower bound that does not depend on the message's wording: 80 µs is the fixed part of a
  // print call, and the characters come on top.
  EXPECT_GT(beforeRead, std::chrono::microseconds(30'000 + 3 * 80));  // the mode set and three print calls
  EXPECT_EQ(paced.sleeps.back(), kStart + paced.machine().clock.Elapsed());
}

// ---- The speed setting ----

class QuietHost : public Host {
 public:
  void Open(const std::string&) override {}
  void Show(const VisiblePicture&) override {}
  void CollectKeys(KeyQueue&, long) override {}
  bool WaitForKey() override { return false; }
  void Close() override {}
};

// QuietHost derives straight from Host and says nothing about speed, so it shows the pace a host
// gets unless it chooses otherwise.
TEST(SpeedSettingTest, TheHeadlessHostRunsFlatOutAndAShowingHostAtTheReferencePace) {
  EXPECT_EQ(DefaultSpeed(HeadlessHost()), Speed::Unpaced());
  EXPECT_EQ(DefaultSpeed(QuietHost()), Speed::Times(1));
}

struct GoodSpeedCase {
  const char* name;
  const char* value;
  Speed speed;
};

void PrintTo(const GoodSpeedCase& testCase, std::ostream* out) { *out << testCase.name; }

class GoodSpeed : public ::testing::TestWithParam<GoodSpeedCase> {};

TEST_P(GoodSpeed, IsParsed) {
  const Speed speed = ParseSpeed(GetParam().value);
  EXPECT_EQ(speed.paced, GetParam().speed.paced);
  // The factor means something only for a paced speed, so it is not compared for "max".
  if (speed.paced) {
    EXPECT_DOUBLE_EQ(speed.factor, GetParam().speed.factor);
  }
}

// Both limits, 0.1 and 1000, are themselves accepted, and extra zeros before or after the number
// do not matter.
INSTANTIATE_TEST_SUITE_P(Cases, GoodSpeed,
                         ::testing::Values(GoodSpeedCase{"Max", "max", Speed::Unpaced()},
                                           GoodSpeedCase{"ReferencePc", "1", Speed::Times(1)},
                                           GoodSpeedCase{"Decimal", "2.5", Speed::Times(2.5)},
                                           GoodSpeedCase{"Slowest", "0.1", Speed::Times(0.1)},
                                           GoodSpeedCase{"Fastest", "1000", Speed::Times(1000)},
                                           GoodSpeedCase{"TrailingZeros", "1000.000", Speed::Times(1000)},
                                           GoodSpeedCase{"LeadingZeros", "007", Speed::Times(7)}),
                         testing::CaseName());

struct BadSpeedCase {
  const char* name;
  const char* value;
};

void PrintTo(const BadSpeedCase& testCase, std::ostream* out) { *out << testCase.name; }

class BadSpeed : public ::testing::TestWithParam<BadSpeedCase> {};

TEST_P(BadSpeed, IsASettingErrorNamingIt) {
  try {
    ParseSpeed(GetParam().value);
    FAIL() << "accepted '" << GetParam().value << "'";
  } catch (const SettingError& error) {
    // Searching backwards from position 0 can match only at the very start, so the message has to
    // begin with the setting's name.
    EXPECT_EQ(std::string(error.what()).rfind("VELMO_SPEED: ", 0), 0U) << error.what();
  }
}

// Some values fail by range, such as 0.09 and 1000.5, others by form alone: 1e2 would be 100, well
// within range, but only digits with an optional point between them are read.
INSTANTIATE_TEST_SUITE_P(Cases, BadSpeed,
                         ::testing::Values(BadSpeedCase{"Empty", ""}, BadSpeedCase{"Zero", "0"},
                                           BadSpeedCase{"BelowATenth", "0.09"}, BadSpeedCase{"AboveAThousand", "1000.5"},
                                           BadSpeedCase{"Negative", "-1"}, BadSpeedCase{"Word", "fast"},
                                           BadSpeedCase{"UpperCaseMax", "MAX"}, BadSpeedCase{"BarePoint", "1."},
                                           BadSpeedCase{"NoWholePart", ".5"}, BadSpeedCase{"Exponent", "1e2"},
                                           BadSpeedCase{"Spaces", " 1"}, BadSpeedCase{"Comma", "1,5"}),
                         testing::CaseName());

// An unset variable stays nullopt and is not turned into a pace here, so it can be told from a
// speed that was asked for.
TEST(SpeedSettingTest, IsReadFromTheEnvironment) {
  const auto environment = [](const std::string& name) -> std::optional<std::string> {
    if (name == "VELMO_SPEED") return "3";
    return std::nullopt;
  };
  EXPECT_EQ(ReadSettings(environment).speed, Speed::Times(3));
  EXPECT_EQ(ReadSettings([](const std::string&) { return std::optional<std::string>(); }).speed, std::nullopt);
}

TEST(SpeedSettingTest, ABadValueEndsTheProgramWithStatusTwoAndOneLine) {
  const std::string dir = testing::MakeTempDirectory("bad-speed");
  const testing::ProgramRun run = testing::RunHeadless("velmo1", {{"VELMO_SPEED", "fast"}}, dir);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.standardError.find("VELMO_SPEED"), std::string::npos);
  // The first newline is also the last character, so there is exactly one line. Empty output would
  // pass this too, since npos equals a size of 0 minus 1, which is why the name is looked for
  // first.
  EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << run.standardError;
}

}  // namespace
}  // namespace velmo
