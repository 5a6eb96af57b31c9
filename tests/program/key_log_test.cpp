// The key log: what it writes for the keys a run's reads took, its clock, and that a run replayed
// from it gives the same recording and the same log again, also for a run cut short by a signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "errors.h"
#include "hosts/headless/host.h"
#include "machine/key_queue.h"
#include "machine/machine.h"
#include "machine/run_controls.h"
#include "program.h"
#include "reliability_child.h"
#include "screen.h"
#include "settings.h"
#include "key_log_reading.h"
#include "test_support.h"

namespace velmo {
namespace {

using std::chrono::milliseconds;

// A keyboard that gives one key of its own at read 3, and a time of day of its own.
class TypingHost : public HeadlessHost {
 public:
  void CollectKeys(KeyQueue& queue, long readNumber) override {
    if (readNumber == 3) queue.Push("\x1c");
  }
  [[nodiscard]] long TimeOfDayHundredths() const override { return 8639950; }  // 23:59:59.50
};

EnvironmentLookup Environment(const std::map<std::string, std::string>& values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    const auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

int RunOnTypingHost(void (*routine)(), const std::map<std::string, std::string>& settings) {
  const HostFactory makeHost = [](const Settings&) { return std::make_unique<TypingHost>(); };
  return RunProgram("velmo-test", routine, makeHost, Environment(settings));
}

// Three reads, then an error: its wait is read 4.
void ReadThreeThenFail() {
  for (int i = 0; i < 3; ++i) PollKey();
  LocateCursor(0, 0);
}

std::optional<long> timeOfDayAfterWait;

void WaitSevenTenthsThenRead() {
  CurrentMachine().clock.Charge(milliseconds(700));
  timeOfDayAfterWait = CurrentMachine().TimeOfDayHundredths();
  PollKey();
  EndProgram();
}

TEST(KeyLogTest, NamesEachKeyAtTheReadAndWaitStepThatTookItAndNotTheDroppedOnes) {
  const std::string dir = testing::MakeTempDirectory("key-log-items");
  // Sixteen keys at read 1: the buffer holds fifteen, and has two places left at read 3. The
  // keyboard's own key there comes after the script's; the key past the error's wait never comes.
  const std::string sixteen = "1:a,1:b,1:c,1:d,1:e,1:f,1:g,1:h,1:i,1:j,1:k,1:l,1:m,1:n,1:o,1:p";
  const int status = RunOnTypingHost(ReadThreeThenFail, {{"VELMO_KEYS", sixteen + ",3:',4+2:scan-133,9:y"},
                                                         {"VELMO_CLOCK", "12:00:00.00"},
                                                         {"VELMO_KEYLOG", dir + "/keys.log"}});
  EXPECT_EQ(status, 1);
  EXPECT_EQ(testing::ReadFile(dir + "/keys.log"),
            "VELMO_CLOCK='12:00:00.00'\n"
            "VELMO_KEYS='1:a,1:b,1:c,1:d,1:e,1:f,1:g,1:h,1:i,1:j,1:k,1:l,1:m,1:n,1:o,3:'\\'',3:char-28,"
            "4+2:scan-133'\n");
}

// A keyboard with a pause control: pauses at read 3, then, paused, types x and resumes; the
// next read (the error ending's wait) then gets q.
class PausingTypingHost : public HeadlessHost {
 public:
  void UseControls(RunControls& controls) override { controls_ = &controls; }
  [[nodiscard]] bool HasKeyboard() const override { return true; }
  bool WaitForKey() override { return true; }
  void CollectKeys(KeyQueue& queue, long readNumber) override {
    if (controls_->Paused()) {
      queue.Push("x");
      controls_->TogglePause();
    } else if (readNumber == 3 && !paused_) {
      paused_ = true;
      controls_->TogglePause();
    } else if (readNumber == 4 && !typedInWait_) {
      typedInWait_ = true;
      queue.Push("q");
    }
  }

 private:
  RunControls* controls_ = nullptr;
  bool paused_ = false;
  bool typedInWait_ = false;
};

// The error ending drops what was typed before its wait, a key typed in a pause just before it
// too: the log keeps only the key that ended the wait, as its replay must meet it.
TEST(KeyLogTest, AKeyTypedInAPauseBeforeTheErrorEndingIsDroppedFromTheLogToo) {
  const std::string dir = testing::MakeTempDirectory("key-log-pause");
  const HostFactory makeHost = [](const Settings&) { return std::make_unique<PausingTypingHost>(); };
  const int status = RunProgram("velmo-test", ReadThreeThenFail, makeHost,
                                Environment({{"VELMO_CLOCK", "12:00:00.00"}, {"VELMO_KEYLOG", dir + "/keys.log"}}));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(testing::ReadFile(dir + "/keys.log"), "VELMO_CLOCK='12:00:00.00'\nVELMO_KEYS='4:q'\n");
}

TEST(KeyLogTest, ALoggedRunWithoutAClockAdvancesFromTheRealTimeAndSaysWhere) {
  const std::string dir = testing::MakeTempDirectory("key-log-clock");
  timeOfDayAfterWait.reset();
  EXPECT_EQ(RunOnTypingHost(WaitSevenTenthsThenRead, {{"VELMO_KEYS", "1:q"}, {"VELMO_KEYLOG", dir + "/keys.log"}}), 0);
  EXPECT_EQ(timeOfDayAfterWait, 20);  // 0.70 s after 23:59:59.50, past midnight
  EXPECT_EQ(testing::ReadFile(dir + "/keys.log"), "VELMO_CLOCK='23:59:59.50+'\nVELMO_KEYS='1:q'\n");
}

TEST(KeyLogTest, AnAdvancingClockStartsWhereItSaysAndAFixedOneStays) {
  const std::map<std::string, long> expected{{"23:59:59.50+", 20}, {"01:00:00.00+", 360070}, {"01:00:00.00", 360000}};
  for (const auto& [clock, hundredths] : expected) {
    timeOfDayAfterWait.reset();
    EXPECT_EQ(RunOnTypingHost(WaitSevenTenthsThenRead, {{"VELMO_KEYS", "1:q"}, {"VELMO_CLOCK", clock}}), 0);
    EXPECT_EQ(timeOfDayAfterWait, hundredths) << clock;
  }
}

TEST(KeyLogTest, ALogThatCanNeverBeWrittenEndsTheRunBeforeItStarts) {
  const std::string dir = testing::MakeTempDirectory("key-log-unwritable");
  const auto run = testing::RunHeadless(
      "velmo1", {{"VELMO_KEYS", "5:x"}, {"VELMO_KEYLOG", "missing/keys.log"}, {"VELMO_SNAP", "1:first.txt"}}, dir);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.standardError, "velmo1: VELMO_KEYLOG: cannot write 'missing/keys.log': No such file or directory\n");
  // Refused before the program ran: not even its first read came.
  EXPECT_FALSE(std::filesystem::exists(dir + "/first.txt"));
}

struct ReplayCase {
  const char* name;
  const char* program;
  const char* keys;
  int signalNumber;  // 0: the run ends by its keys; else sent once its third read came
};

void PrintTo(const ReplayCase& c, std::ostream* out) { *out << c.name; }

class Replays : public ::testing::TestWithParam<ReplayCase> {};

// The logged run and its replay record the same GIF, byte for byte, and log the same keys.
TEST_P(Replays, GiveTheSameRecordingAndLog) {
  const ReplayCase& c = GetParam();
  const std::string first = testing::MakeTempDirectory(std::string("replay-first-") + c.name);
  testing::ChildOptions logged{c.program, first,
                               {{"VELMO_HOST", "headless"}, {"VELMO_KEYS", c.keys}, {"VELMO_SNAP", "3:third.txt,end:end.png"},
                                {"VELMO_RECORD", "run.gif"}, {"VELMO_KEYLOG", "keys.log"}}};
  if (c.signalNumber != 0) {
    logged.signalAfterMs = 50;
    logged.signalOnceMade = "third.txt";
    logged.signalNumber = c.signalNumber;
  }
  const testing::ChildRun run = testing::RunChild(logged);
  ASSERT_TRUE(c.signalNumber == 0 ? run.Exited(0) : WIFSIGNALED(run.waitStatus)) << run.Describe();
  const std::string log = testing::ReadFile(first + "/keys.log");
  const std::map<std::string, std::string> settings = testing::SettingsOfLog(log);
  ASSERT_EQ(settings.size(), 2U) << log;
  EXPECT_EQ(settings.at("VELMO_CLOCK").back(), '+') << log;
  EXPECT_EQ(settings.at("VELMO_KEYS").find("stop@") != std::string::npos, c.signalNumber != 0) << log;

  const std::string again = testing::MakeTempDirectory(std::string("replay-again-") + c.name);
  const auto replay = testing::RunHeadless(c.program,
                                           {{"VELMO_KEYS", settings.at("VELMO_KEYS")},
                                            {"VELMO_CLOCK", settings.at("VELMO_CLOCK")},
                                            {"VELMO_RECORD", "run.gif"},
                                            {"VELMO_KEYLOG", "keys.log"}},
                                           again);
  EXPECT_EQ(replay.exitStatus, 0) << replay.standardError;
  EXPECT_EQ(testing::ReadFile(again + "/keys.log"), log);
  const std::string gif = testing::ReadFile(first + "/run.gif");
  EXPECT_GT(gif.size(), 100U);
  EXPECT_TRUE(testing::ReadFile(again + "/run.gif") == gif) << "the replay's recording differs";

  // Unrecorded and unwatched, the replay still ends where the logged run ended.
  const std::string unrecorded = testing::MakeTempDirectory(std::string("replay-unrecorded-") + c.name);
  const auto quiet = testing::RunHeadless(
      c.program,
      {{"VELMO_KEYS", settings.at("VELMO_KEYS")}, {"VELMO_CLOCK", settings.at("VELMO_CLOCK")}, {"VELMO_SNAP", "end:end.png"}},
      unrecorded);
  EXPECT_EQ(quiet.exitStatus, 0) << quiet.standardError;
  EXPECT_TRUE(testing::ReadFile(unrecorded + "/end.png") == testing::ReadFile(first + "/end.png"))
      << "the unrecorded replay ended elsewhere";
}

INSTANTIATE_TEST_SUITE_P(Cases, Replays,
                         ::testing::Values(ReplayCase{"TextEndedByItsKey", "velmo1", "30:x", 0},
                                           ReplayCase{"ClockEndedByItsKey", "velmo3", "7:a,20:q", 0},
                                           ReplayCase{"GraphicsCutByASignal", "velmo2", "99999999:x", SIGTERM},
                                           ReplayCase{"ClockCutByASignal", "velmo3", "99999999:q", SIGINT}),
                         testing::CaseName());

}  // namespace
}  // namespace velmo
