// The machine clock: what each operation charges, pacing against an injected real clock, the
// resynchronisation after a stall, the speed factor and VELMO_SPEED.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "errors.h"
#include "graphics.h"
#include "hosts/headless/host.h"
#include "machine/clock.h"
#include "machine/operation_costs.h"
#include "machine/pace.h"
#include "program.h"
#include "screen.h"
#include "test_support.h"

namespace velmo {
namespace {

using std::chrono::milliseconds;
using RealClock = MachineClock::RealClock;

// Real time is a plain value in these tests, handed to MachineClock or kept in a PacedMachine, so
// the pacing can be checked to the microsecond without waiting. The expected charges are built
// from the cost table through this reference, so they follow a change of its figures and check how
// often each cost is applied, not how large it is. Operations add to the bound machine's clock,
// and keyboard reads turn what has been added into sleeps of the host. The machine has to be bound
// before an operation is called. The remaining tests take the speed from text to setting to exit
// status.
const OperationCosts& costs = kOperationCosts;
const RealClock::time_point kStart = RealClock::time_point{} + std::chrono::hours(1);

// ---- The clock's arithmetic ----

TEST(MachineClockTest, UnpacedNeverWaits) {
  // No speed is given, so the clock is unpaced: Start and a charge of 500 ms give it nothing to
  // wait for.
  MachineClock clock;
  clock.Start(kStart);
  clock.Charge(milliseconds(500));
  EXPECT_EQ(clock.WakeUpTime(kStart), std::nullopt);
}

struct SpeedCase {
  const char* name;
  double factor;
  std::chrono::microseconds charged;
  // The charged time divided by the factor, so a factor below 1 lengthens the wait: 25 ms at 0.1
  // become 250 ms.
  std::chrono::microseconds realWait;  // from the start
};

class PacedClock : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(PacedClock, WakesWhenRealTimeTimesTheSpeedAgrees) {
  MachineClock clock(Speed::Times(GetParam().factor));
  clock.Start(kStart);
  clock.Charge(GetParam().charged);
  // Asking 1 ms after the start must not shift the answer, which is counted from kStart. The
  // shortest wait among the cases is 2 ms, so the clock is still ahead of real time in each of
  // them.
  EXPECT_EQ(clock.WakeUpTime(kStart + milliseconds(1)), kStart + GetParam().realWait);
}

// The factors 0.1 and 1000 are the ends of the range that ParseSpeed accepts. The last case
// charges 2000 ms so that a thousandth of it, 2 ms, is still later than the moment of asking.
INSTANTIATE_TEST_SUITE_P(Cases, PacedClock,
                         ::testing::Values(SpeedCase{"ReferencePc", 1, milliseconds(25), milliseconds(25)},
                                           SpeedCase{"Twice", 2, milliseconds(25), milliseconds(12) + std::chrono::microseconds(500)},
                                           SpeedCase{"Tenth", 0.1, milliseconds(25), milliseconds(250)},
                                           SpeedCase{"Thousand", 1000, milliseconds(2000), milliseconds(2)}),
                         testing::CaseName());

TEST(MachineClockTest, CountsFromTheStartNotFromTheFirstCharge) {
  MachineClock clock(Speed::Times(1));
  clock.Charge(milliseconds(40));  // before the start: not owed to real time
  // Start pairs this real time with the 40 ms already charged. From here on only the difference
  // counts, so the 10 ms that follow are due at kStart + 10 ms and not at kStart + 50 ms.
  clock.Start(kStart);
  clock.Charge(milliseconds(10));
  EXPECT_EQ(clock.WakeUpTime(kStart), kStart + milliseconds(10));
}

TEST(MachineClockTest, WithoutAStartTheFirstPacingPointStartsIt) {
  MachineClock clock(Speed::Times(1));
  clock.Charge(milliseconds(40));
  // This call does what Start would have done: it makes kStart and the 40 ms the origin and asks
  // for no wait.
  EXPECT_EQ(clock.WakeUpTime(kStart), std::nullopt);
  clock.Charge(milliseconds(10));
  EXPECT_EQ(clock.WakeUpTime(kStart), kStart + milliseconds(10));
}

// A machine that is behind is not made to wait, and its origin stays where it is, so the real time
// lost is made up by later work. In all 110 ms are charged; at a real time of 90 ms that leaves 20
// ms to wait.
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

TEST(MachineClockTest, AStallOfMoreThanTheResyncLagStartsAfreshInsteadOfRacing) {
  MachineClock clock(Speed::Times(1));
  clock.Start(kStart);
  clock.Charge(milliseconds(10));
  // With 10 ms charged, the lag at this moment is kResyncLag + 1 ms, the smallest overrun in whole
  // milliseconds.
  const RealClock::time_point resumed = kStart + milliseconds(10) + MachineClock::kResyncLag + milliseconds(1);
  EXPECT_EQ(clock.WakeUpTime(resumed), std::nullopt);
  clock.Charge(milliseconds(20));
  // The same real time is used again, so the 20 ms are counted wholly from the new origin. From
  // the old one they would be due at kStart + 30 ms, already past, and the result would be
  // nullopt.
  EXPECT_EQ(clock.WakeUpTime(resumed), resumed + milliseconds(20));
}

// Only a lag greater than kResyncLag moves the origin. Here the charge that follows covers the
// whole lag and 5 ms more, so just those 5 ms are left to wait; a moved origin would leave
// kResyncLag + 5 ms.
TEST(MachineClockTest, ALagOfExactlyTheResyncLagIsStillCaughtUp) {
  MachineClock clock(Speed::Times(1));
  clock.Start(kStart);
  EXPECT_EQ(clock.WakeUpTime(kStart + MachineClock::kResyncLag), std::nullopt);
  clock.Charge(MachineClock::kResyncLag + milliseconds(5));
  EXPECT_EQ(clock.WakeUpTime(kStart + MachineClock::kResyncLag), kStart + MachineClock::kResyncLag + milliseconds(5));
}

// ---- What the operations charge ----

struct CostCase {
  const char* name;
  Int16 mode;
  // Kept as a function because it needs a bound machine, which exists only once the test body has
  // made one.
  std::function<void()> operation;
  std::function<EmulatedDuration()> expected;
};

class OperationCost : public ::testing::TestWithParam<CostCase> {};

// The mode is set before the first reading of the clock, so its own cost stays out of the
// difference. What remains is the charge of the one operation, compared exactly.
TEST_P(OperationCost, AddsUpAsTheTableSays) {
  testing::HeadlessMachine machine({{1, "x"}});
  SetScreenMode(GetParam().mode);
  const EmulatedDuration before = machine.machine().clock.Elapsed();
  GetParam().operation();
  EXPECT_EQ(machine.machine().clock.Elapsed() - before, GetParam().expected());
}

// A span of `rows` rows and `pixels` pixels in all, as a fill writes it.
EmulatedDuration Span(long rows, long pixels) { return rows * costs.fillRow + pixels * costs.fillPixel; }
// `store` is the cost of putting one character on the screen: a single cell write in text mode, or
// one glyph row write for each row of the character in a graphics mode.
EmulatedDuration Characters(long count, EmulatedDuration store) { return count * (costs.printCharacter + store); }

// The counts come from the part that is drawn. The box from (450, 275) to (442, 245) has its
// corners in reverse order and covers 31 rows of 9 pixels, 279 in all; the one from -5 to 4 is
// clipped to 5 by 5. A box's outline is charged as four whole edges, so its corners count twice: 2
// x 10 + 2 x 5 = 30 pixels. A line with style 0x0000 still pays for its 16 points. Setting the
// mode and pages already in use, or copying a page onto itself, costs only a state call.
INSTANTIATE_TEST_SUITE_P(
    Cases, OperationCost,
    ::testing::Values(
        CostCase{"KeyboardRead", 0, [] { PollKey(); }, [] { return costs.keyboardRead; }},
        CostCase{"NewMode", 0, [] { SetScreenMode(12); }, [] { return costs.modeSet; }},
        CostCase{"OtherPages", 9, [] { SelectPages(1, 0); }, [] { return costs.pageSelect; }},
        CostCase{"SamePages", 9, [] { SetScreenMode(9, 0, 0); }, [] { return costs.stateCall; }},
        CostCase{"TextColours", 0, [] { SetTextColors(7, 1); }, [] { return costs.stateCall; }},
        CostCase{"Locate", 0, [] { LocateCursor(13, 2, 0); }, [] { return costs.stateCall; }},
        CostCase{"TimeOfDay", 12, [] { TimeOfDay(); }, [] { return costs.timeOfDay; }},
        CostCase{"PrintInTextMode", 0, [] { PrintText("abc"); },
                 [] { return costs.printCall + Characters(3, costs.textCellWrite); }},
        CostCase{"PrintIn640x350", 9, [] { PrintText("abc", false); },
                 [] { return costs.printCall + Characters(3, 14 * costs.glyphRowWrite); }},
        CostCase{"PrintIn640x480", 12, [] { PrintText("abc"); },
                 [] { return costs.printCall + Characters(3, 16 * costs.glyphRowWrite); }},
        CostCase{"PrintNumber", 12, [] { PrintNumber(95); },
                 [] { return costs.printCall + costs.numberFormat + Characters(4, 16 * costs.glyphRowWrite); }},
        CostCase{"ClearText", 0, [] { ClearScreen(); }, [] { return costs.clearCall + 2000 * costs.clearCell; }},
        CostCase{"Clear640x350", 9, [] { ClearScreen(); }, [] { return costs.clearCall + 224000 * costs.clearPixel; }},
        CostCase{"CopyPage640x350", 9, [] { CopyPage(1, 0); }, [] { return costs.copyCall + 224000 * costs.copyPixel; }},
        CostCase{"CopyPageOntoItself", 9, [] { CopyPage(1, 1); }, [] { return costs.stateCall; }},
        CostCase{"FillBox", 12, [] { FillBox(450, 275, 442, 245, 0); }, [] { return costs.drawCall + Span(31, 279); }},
        CostCase{"FillBoxClipped", 12, [] { FillBox(-5, -5, 4, 4, 1); }, [] { return costs.drawCall + Span(5, 25); }},
        CostCase{"FillBoxOffScreen", 9, [] { FillBox(-5, 200, -5, 200, 1); }, [] { return costs.drawCall; }},
        CostCase{"FillBoxWholeScreen", 12, [] { FillBox(0, 0, 640, 480, 15); },
                 [] { return costs.drawCall + Span(480, 640 * 480); }},
        CostCase{"DrawBoxFourEdges", 12, [] { DrawBox(10, 10, 19, 14, 8); },
                 [] { return costs.drawCall + 2 * Span(1, 10) + 2 * Span(5, 5); }},
        CostCase{"VerticalLine", 12, [] { DrawStyledLine(10, 20, 10, 35, 15, 0x0000); },
                 [] { return costs.drawCall + 16 * costs.linePixel; }},
        CostCase{"LinePartlyOffScreen", 12, [] { DrawStyledLine(-5, 0, 4, 0, 15, -1); },
                 [] { return costs.drawCall + 5 * costs.linePixel; }},
        CostCase{"CircleOfRadiusTen", 12, [] { DrawCircle(320, 96, 10, 2); },
                 [] { return costs.circleCall + 64 * costs.circlePoint; }},
        CostCase{"CircleOfRadiusZero", 12, [] { DrawCircle(320, 96, 0, 2); },
                 [] { return costs.circleCall + 8 * costs.circlePoint; }},
        CostCase{"ReadPixel", 9, [] { ReadPixel(1, 1); }, [] { return costs.drawCall + costs.pixelRead; }},
        CostCase{"EmptyLoopIteration", 0, [] { EmptyLoopIteration(); }, [] { return costs.emptyLoopIteration; }},
        CostCase{"FileOpen", 12, [] { ChargeFileOpen(); }, [] { return costs.fileOpen; }},
        CostCase{"FileRecordRead", 12, [] { ChargeFileRecordRead(); }, [] { return costs.fileRecordRead; }}),
    testing::CaseName());

// The arguments are checked before anything is charged: colour 16 in mode 12 and mode 5 both
// throw, and the clock stays where it was. A charge made ahead of the check would show up in the
// last comparison.
TEST(OperationCostTest, AFailedOperationChargesNothing) {
  testing::HeadlessMachine machine;
  SetScreenMode(12);
  const EmulatedDuration before = machine.machine().clock.Elapsed();
  EXPECT_THROW(FillBox(0, 0, 1, 1, 16), ProgramError);
  EXPECT_THROW(SetScreenMode(5), ProgramError);
  EXPECT_EQ(machine.machine().clock.Elapsed(), before);
}

// ---- Pacing at the keyboard reads, through the host's clock ----

// A headless host whose clock is the test's: sleeping moves it on at once.
class FakeClockHost : public HeadlessHost {
 public:
  // Both pointers lead to members of the PacedMachine that owns this host, so the test and the
  // host see the same time and the same list.
  FakeClockHost(std::vector<ScriptedKey> keys, RealClock::time_point* now, std::vector<RealClock::time_point>* sleeps)
      : HeadlessHost(std::move(keys)), now_(now), sleeps_(sleeps) {}
  [[nodiscard]] Clock::time_point Now() const override { return *now_; }
  // The time asked for is recorded first, then real time is set to it, so the next read finds real
  // time level with the machine's.
  void SleepUntil(Clock::time_point wakeUp) override {
    sleeps_->push_back(wakeUp);
    *now_ = wakeUp;
  }

 private:
  RealClock::time_point* now_;
  std::vector<RealClock::time_point>* sleeps_;
};

// Members are built in the order of their declaration and destroyed in reverse. The fake time and
// the list therefore exist before the host gets their addresses and outlast it, and the binding
// goes before the machine it refers to. The object must stay where it was built, since the host
// keeps those addresses.
class PacedMachine {
 public:
  explicit PacedMachine(std::optional<Speed> speed, std::vector<ScriptedKey> keys = {})
      : machine_("test", std::make_unique<FakeClockHost>(std::move(keys), &now, &sleeps), WithSpeed(speed)),
        binding_(machine_) {}
  Machine& machine() { return machine_; }
  RealClock::time_point now = kStart;
  std::vector<RealClock::time_point> sleeps;

 private:
  // Static because it runs while the members are still being built. A nullopt speed is passed on
  // as it is.
  static Settings WithSpeed(std::optional<Speed> speed) {
    Settings settings;
    settings.host = HostKind::kHeadless;
    settings.speed = speed;
    return settings;
  }
  Machine machine_;
  MachineBinding binding_;
};

TEST(PacingTest, AKeyboardReadSleepsUntilRealTimeCatchesUp) {
  PacedMachine paced(Speed::Times(1));
  SetScreenMode(12);
  FillBox(0, 0, 639, 479, 1);
  PollKey();
  ASSERT_EQ(paced.sleeps.size(), 1U);
  // Nothing has moved the fake time before this read, so the sleep ends at the start plus
  // everything charged: the mode set, the box and the read. The check has to precede the second
  // PollKey, which would raise Elapsed.
  EXPECT_EQ(paced.sleeps[0], kStart + paced.machine().clock.Elapsed());
  PollKey();  // another read: only its own cost to wait for
  ASSERT_EQ(paced.sleeps.size(), 2U);
  EXPECT_EQ(paced.sleeps[1] - paced.sleeps[0], costs.keyboardRead);
}

TEST(PacingTest, TheSpeedFactorDividesTheWait) {
  PacedMachine paced(Speed::Times(4));
  SetScreenMode(12);
  for (int i = 0; i < 1000; ++i) EmptyLoopIteration();
  PollKey();
  ASSERT_EQ(paced.sleeps.size(), 1U);
  // The whole sum is divided, the cost of the read included, because the read is charged before
  // the wake-up time is worked out.
  EXPECT_EQ(paced.sleeps[0] - kStart, (costs.modeSet + 1000 * costs.emptyLoopIteration + costs.keyboardRead) / 4);
}

// The work of 100 circles is left owing. Pacing happens at the keyboard reads alone, so a program
// that never reads a key runs through its drawing without a pause.
TEST(PacingTest, NothingWaitsBetweenKeyboardReads) {
  PacedMachine paced(Speed::Times(1));
  SetScreenMode(12);
  for (int i = 0; i < 100; ++i) DrawCircle(320, 240, 10, 2);
  EXPECT_TRUE(paced.sleeps.empty());
}

TEST(PacingTest, AfterAStallTheMachineGoesOnFromNow) {
  PacedMachine paced(Speed::Times(1));
  SetScreenMode(12);
  // Only real time moves on; the machine's clock still stands at the cost of the mode set, so the
  // next read finds a lag of almost 5 s.
  paced.now += std::chrono::seconds(5);  // the process was suspended
  PollKey();
  EXPECT_TRUE(paced.sleeps.empty());
  const RealClock::time_point resumed = paced.now;
  DrawCircle(320, 240, 10, 2);
  PollKey();
  ASSERT_EQ(paced.sleeps.size(), 1U);
  // The wait covers only what was charged after the resynchronisation. The mode set and the first
  // read are no longer owed.
  EXPECT_EQ(paced.sleeps[0] - resumed, costs.circleCall + 64 * costs.circlePoint + costs.keyboardRead);
}

// With a speed of nullopt the machine does not sleep at the read, although the mode set and the
// read have been charged.
TEST(PacingTest, UnsetSpeedInAMachineIsUnpaced) {
  PacedMachine paced(std::nullopt);
  SetScreenMode(12);
  PollKey();
  EXPECT_TRUE(paced.sleeps.empty());
}

// Mode 5 is refused with a ProgramError, so the run ends in an error after exactly one mode set
// has been charged.
void FailAfterAModeSet() {
  SetScreenMode(12);
  SetScreenMode(5);
}

// RunOnMachine turns the error into status 1, prints a message and waits for a key, for which one
// is scripted. The clock is paced once after the printing and again after the read, so the message
// does not appear and vanish ahead of the machine's time.
TEST(PacingTest, TheErrorEndingsMessageIsPacedBeforeItsWait) {
  PacedMachine paced(Speed::Times(1), {{1, "x"}});
  EXPECT_EQ(RunOnMachine(paced.machine(), FailAfterAModeSet), 1);
  ASSERT_FALSE(paced.sleeps.empty());
  // The message is on the screen for as long as the reference PC took to print it before the key
  // is read; then the awaited read itself.
  const EmulatedDuration beforeRead = paced.machine().clock.Elapsed() - costs.keyboardRead;
  EXPECT_EQ(paced.sleeps.front(), kStart + beforeRead);
  // A lower bound, not an exact sum: it shows that the printing was charged before the first sleep
  // without fixing the length of the message.
  EXPECT_GT(beforeRead, costs.modeSet + 3 * costs.printCall);
  EXPECT_EQ(paced.sleeps.back(), kStart + paced.machine().clock.Elapsed());
}

// ---- The speed setting ----

class QuietHost : public Host {
 public:
  // The overrides do nothing, as this host serves only as one that is not a HeadlessHost when
  // DefaultSpeed is asked.
  void Open(const std::string&) override {}
  void Show(const Display&) override {}
  void CollectKeys(KeyQueue&, long) override {}
  bool WaitForKey(const Display&) override { return false; }
  void Close() override {}
};

TEST(SpeedSettingTest, TheHeadlessHostRunsFlatOutAndAShowingHostAtTheReferencePace) {
  EXPECT_EQ(DefaultSpeed(HeadlessHost({})), Speed::Unpaced());
  EXPECT_EQ(DefaultSpeed(QuietHost()), Speed::Times(1));
}

struct GoodSpeedCase {
  const char* name;
  const char* value;
  Speed speed;
};

class GoodSpeed : public ::testing::TestWithParam<GoodSpeedCase> {};

TEST_P(GoodSpeed, IsParsed) {
  const Speed speed = ParseSpeed(GetParam().value);
  EXPECT_EQ(speed.paced, GetParam().speed.paced);
  // An unpaced speed is settled by its flag, so its factor is not compared.
  if (speed.paced) {
    EXPECT_DOUBLE_EQ(speed.factor, GetParam().speed.factor);
  }
}

// The text may have a fraction and extra zeros on either side: "007" is 7 and "1000.000" is
// exactly the upper limit, not beyond it.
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

class BadSpeed : public ::testing::TestWithParam<BadSpeedCase> {};

TEST_P(BadSpeed, IsASettingErrorNamingIt) {
  try {
    ParseSpeed(GetParam().value);
    // Reached only when ParseSpeed returns. FAIL records the failure and leaves the test body, and
    // an exception of another type passes the handler by and fails the test as well.
    FAIL() << "accepted '" << GetParam().value << "'";
  } catch (const SettingError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("VELMO_SPEED: ", 0), 0U) << error.what();
  }
}

// The limits are tested from outside with 0.09 and 1000.5. The rest is about form: a digit is
// needed on both sides of the point, and signs, exponents, spaces, commas and capitals are
// refused, several of which a library conversion such as strtod would let through.
INSTANTIATE_TEST_SUITE_P(Cases, BadSpeed,
                         ::testing::Values(BadSpeedCase{"Empty", ""}, BadSpeedCase{"Zero", "0"},
                                           BadSpeedCase{"BelowATenth", "0.09"}, BadSpeedCase{"AboveAThousand", "1000.5"},
                                           BadSpeedCase{"Negative", "-1"}, BadSpeedCase{"Word", "fast"},
                                           BadSpeedCase{"UpperCaseMax", "MAX"}, BadSpeedCase{"BarePoint", "1."},
                                           BadSpeedCase{"NoWholePart", ".5"}, BadSpeedCase{"Exponent", "1e2"},
                                           BadSpeedCase{"Spaces", " 1"}, BadSpeedCase{"Comma", "1,5"}),
                         testing::CaseName());

TEST(SpeedSettingTest, IsReadFromTheEnvironment) {
  // The return type is written out because the two returns, a string literal and nullopt, have
  // different types and none could be deduced.
  const auto environment = [](const std::string& name) -> std::optional<std::string> {
    if (name == "VELMO_SPEED") return "3";
    return std::nullopt;
  };
  EXPECT_EQ(ReadSettings(environment).speed, Speed::Times(3));
  // An unset variable leaves the speed empty, which differs from both "max" and "1".
  EXPECT_EQ(ReadSettings([](const std::string&) { return std::optional<std::string>(); }).speed, std::nullopt);
}

TEST(SpeedSettingTest, ABadValueEndsTheProgramWithStatusTwoAndOneLine) {
  const std::string dir = testing::MakeTempDirectory("bad-speed");
  const testing::ProgramRun run = testing::RunHeadless("velmo1", {{"VELMO_SPEED", "fast"}}, dir);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.standardError.find("VELMO_SPEED"), std::string::npos);
  // If the first newline is also the last character, the output is one line. Empty output would
  // pass as well, since size() - 1 then equals npos, so the search for the setting's name above is
  // needed too.
  EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << run.standardError;
}

}  // namespace
}  // namespace velmo
