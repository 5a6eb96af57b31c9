// The keyboard script on every native host: a script that ends a run headless ends it the same in
// a tmux pane (the terminal host) and in the window under Xvfb, at the same read, with the same
// end snapshot; and a run typed into a tmux pane, logged, replays headless, flat out and paced,
// to the same recording. Skipped without tmux, Xvfb.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "key_log_reading.h"
#include "test_support.h"
#include "window_test_support.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 30s;  // generous: a machine four times oversubscribed

// Waits until `path` exists, or the deadline; whether it came.
bool AwaitFile(const std::string& path) {
  // The steady clock keeps a change of the system's time from shortening or stretching the wait.
  // The deadline is set per call, so a test with several waits can take longer than kPatience in
  // all.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  // The file is looked for before the deadline is checked, so one that appears during the last
  // sleep still counts.
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

struct ScriptCase {
  const char* name;
  const char* program;
  const char* keys;
  const char* endSnapshot;  // taken when the program ends, compared byte for byte
};

// gtest finds this by the argument's type and names the case with it; without it a failure would
// print the struct's raw bytes, which are pointers.
void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }

// Each case runs twice per test, headless and then on the host under test, in separate folders
// with the same settings. The headless end snapshot is the expected value, so no reference files
// are stored.
class ScriptedKeys : public ::testing::TestWithParam<ScriptCase> {
 protected:
  // The same run headless: what the other hosts must match.
  std::string HeadlessEnd(const std::string& folder) {
    // The status is checked with EXPECT because a function that returns a value cannot use ASSERT.
    // After a failed run the caller still goes on, with whatever the snapshot file gives.
    const auto run = testing::RunHeadless(GetParam().program, Settings(), folder);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    return testing::ReadFile(folder + "/" + GetParam().endSnapshot);
  }
  // Shared by all three hosts, so that the host is what differs between the runs. A setting put in
  // for one host alone would make the snapshots incomparable. The snapshot setting for the Text
  // case comes out as "end:end.txt".
  std::map<std::string, std::string> Settings() const {
    return {{"VELMO_KEYS", GetParam().keys}, {"VELMO_SNAP", std::string("end:") + GetParam().endSnapshot}, {"VELMO_CLOCK", "10:20:30.40"},
            {"VELMO_SPEED", "20"}};
  }
  std::string Folder(const char* host) const {
    // Host and case are both in the name, as in scripted-tmux-Text, so the headless run's snapshot
    // is not overwritten by the other host's.
    const std::string folder = testing::MakeTempDirectory(std::string("scripted-") + host + "-" + GetParam().name);
    // The program runs inside this folder and needs the font there. copy_file throws if the source
    // is missing, which fails the test at once.
    std::filesystem::copy_file(std::string(VELMO_BIN_DIR) + "/../share/velmo.qbf", folder + "/velmo.qbf");
    return folder;
  }
};

TEST_P(ScriptedKeys, EndTheRunInTmuxAsHeadless) {
  if (!testing::live::CommandExists("tmux")) GTEST_SKIP() << "tmux is not installed";
  const std::string expected = HeadlessEnd(Folder("headless"));
  const std::string folder = Folder("tmux");
  // An empty configuration, given with -f, keeps the user's own tmux settings out of the run. It
  // lies beside the folder, not in it.
  std::ofstream(folder + ".conf") << "";
  const std::string socket = testing::ProcessTempPath("tmux.sock");  // its own, gone with the test's folders
  // With its own socket the commands reach a server of this test's own, so kill-server below
  // cannot end the user's sessions.
  const std::string tmux = "tmux -S " + socket + " -f " + folder + ".conf ";
  std::string settings;
  // The values go into a shell command unquoted, as in VELMO_KEYS=12:x, so a case's script must
  // not hold spaces or characters that the shell treats as special.
  for (const auto& [name, value] : Settings()) settings += name + "=" + value + " ";
  // The semicolon makes the echo run whether the program succeeded or failed, so the appearance of
  // status.txt is the sign that the program has ended.
  const std::string command = "cd " + folder + " && env VELMO_HOST=terminal TERM=tmux-256color " + settings +
                              testing::live::Binary(GetParam().program) + " 2>errors.txt; echo $? >status.txt";
  // Started detached, so the test needs no terminal itself; the size is given because no client is
  // attached to supply one.
  ASSERT_TRUE(testing::live::RunOnDisplay("", tmux + "new-session -d -s main -x 100 -y 40 \"" + command + "\"").succeeded);
  const bool ended = AwaitFile(folder + "/status.txt");
  // Stopped before the assertion below: a failed ASSERT returns from the test at once and would
  // leave the server running.
  testing::live::RunOnDisplay("", tmux + "kill-server");
  ASSERT_TRUE(ended) << "still running " << kPatience.count() << " s after the start";
  EXPECT_EQ(testing::ReadFile(folder + "/status.txt"), "0\n") << testing::ReadFile(folder + "/errors.txt");
  // Compared inside EXPECT_TRUE so that a difference does not print both files, which for two of
  // the cases are PNG bytes.
  EXPECT_TRUE(testing::ReadFile(folder + "/" + GetParam().endSnapshot) == expected) << "the end snapshots differ";
}

TEST_P(ScriptedKeys, EndTheRunInTheWindowAsHeadless) {
  if (!testing::live::CommandExists("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  const std::string expected = HeadlessEnd(Folder("headless"));
  // Declared before the program, so it is destroyed after it and the display outlasts the window
  // drawn on it.
  testing::live::XvfbServer server;
  ASSERT_TRUE(server.Running()) << "Xvfb did not start";
  const std::string folder = Folder("window");
  std::map<std::string, std::string> environment = Settings();
  environment["DISPLAY"] = server.Display();
  environment["VELMO_HOST"] = "window";
  testing::live::ChildProcess program(testing::live::Binary(GetParam().program),
                                      testing::live::ChildOptions{folder, environment, false});
  const std::optional<int> status = program.WaitFor(std::chrono::duration_cast<std::chrono::milliseconds>(kPatience));
  // An empty status means the wait ran out; the test must stop here, as the next line dereferences
  // it.
  ASSERT_TRUE(status) << "still running " << kPatience.count() << " s after the start";
  EXPECT_EQ(*status, 0) << program.StandardError();
  EXPECT_TRUE(testing::ReadFile(folder + "/" + GetParam().endSnapshot) == expected) << "the end snapshots differ";
}

// Both tests above take every case, so a line here adds a tmux run and a window run, each with its
// headless partner.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptedKeys,
                         ::testing::Values(ScriptCase{"Text", "velmo1", "12:x", "end.txt"},
                                           ScriptCase{"Graphics", "velmo2", "9:x", "end.png"},
                                           ScriptCase{"Clock", "velmo3", "3:a,6:q", "end.png"}),
                         testing::CaseName());

// A null shownFirst is the ordinary run: the font is copied in and the replay must exit with 0.
// When it is set, a folder stands in the font's place, the program ends with an error and the
// replay must exit with 1.
struct TypedCase {
  const char* name;
  const char* program;
  std::vector<const char*> typed;  // tmux send-keys, one call each, once the second read came
  bool killServer;                 // then the terminal goes away instead of the program ending
  const char* shownFirst;          // or once the pane shows this (the font a folder: an error)
};

// Waits until the pane shows `text`, or the deadline; whether it came.
bool AwaitPaneText(const std::string& tmux, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  // capture-pane -p prints what the pane shows at the moment, so the text is found only while it
  // is on the screen, and not if it wraps over two lines.
  while (testing::live::RunOnDisplay("", tmux + "capture-pane -p -t main").output.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

void PrintTo(const TypedCase& c, std::ostream* out) { *out << c.name; }

class TypedInTmux : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedInTmux, ReplaysHeadlessToTheSameRecording) {
  if (!testing::live::CommandExists("tmux")) GTEST_SKIP() << "tmux is not installed";
  const TypedCase& c = GetParam();
  const std::string folder = testing::MakeTempDirectory(std::string("typed-") + c.name);
  if (c.shownFirst == nullptr) {
    std::filesystem::copy_file(std::string(VELMO_BIN_DIR) + "/../share/velmo.qbf", folder + "/velmo.qbf");
  } else {
    // A folder by the font's name exists but cannot be read as a file, which brings the program to
    // its error ending.
    std::filesystem::create_directory(folder + "/velmo.qbf");
  }
  std::ofstream(folder + ".conf") << "";
  const std::string socket = testing::ProcessTempPath("tmux.sock");  // its own, gone with the test's folders
  const std::string tmux = "tmux -S " + socket + " -f " + folder + ".conf ";
  // No clock or speed is set here: the clock that the run used is taken from its key log later.
  // The snapshot at the second read serves as a signal, since running.txt appearing means that the
  // program is up and reading keys.
  const std::string command = "cd " + folder +
                              " && env VELMO_HOST=terminal TERM=tmux-256color VELMO_RECORD=run.gif VELMO_KEYLOG=keys.log "
                              "VELMO_SNAP=2:running.txt " +
                              testing::live::Binary(c.program) + " 2>errors.txt; echo $? >status.txt";
  ASSERT_TRUE(testing::live::RunOnDisplay("", tmux + "new-session -d -s main -x 100 -y 40 \"" + command + "\"").succeeded);
  // The error run is recognised by its message on the pane instead of by running.txt. The result
  // is kept and asserted after the server is stopped, so that a failure leaves no server behind.
  const bool running = c.shownFirst == nullptr ? AwaitFile(folder + "/running.txt") : AwaitPaneText(tmux, c.shownFirst);
  // The words are tmux's key names, so "Up" sends the arrow key and not two letters.
  for (const char* keys : c.typed) testing::live::RunOnDisplay("", tmux + "send-keys -t main " + keys);
  if (c.killServer) testing::live::RunOnDisplay("", tmux + "kill-server");
  const bool logged = AwaitFile(folder + "/keys.log");
  // After a lost-terminal case the server is already gone and this command has nothing to stop;
  // its result is ignored.
  testing::live::RunOnDisplay("", tmux + "kill-server");
  ASSERT_TRUE(running) << "never came to its second read or showed " << (c.shownFirst ? c.shownFirst : "");
  ASSERT_TRUE(logged) << "no key log " << kPatience.count() << " s after the start";
  const std::string log = testing::ReadFile(folder + "/keys.log");
  const std::map<std::string, std::string> settings = testing::SettingsOfLog(log);
  // Both settings must be there before they are read below, because at() throws for a missing one.
  ASSERT_EQ(settings.count("VELMO_KEYS"), 1U) << log;
  ASSERT_EQ(settings.count("VELMO_CLOCK"), 1U) << log;
  // Checked in both directions: the script holds "stop@" when the terminal was taken away, and
  // must not hold it when the program ended by itself.
  EXPECT_EQ(settings.at("VELMO_KEYS").find("stop@") != std::string::npos, c.killServer) << log;
  if (c.shownFirst != nullptr) {
    EXPECT_NE(settings.at("VELMO_KEYS").find('+'), std::string::npos) << "a key in the wait: " << log;
  }
  // The recording is waited for separately, because the key log's appearance does not say that the
  // recording is there too.
  ASSERT_TRUE(AwaitFile(folder + "/run.gif"));
  const std::string recorded = testing::ReadFile(folder + "/run.gif");
  // One replay runs flat out and one at 3x; both must give the live run's recording, so pacing may
  // not leak into it.
  for (const char* speed : {"max", "3"}) {
    const std::string again = testing::MakeTempDirectory(std::string("typed-again-") + c.name + "-" + speed);
    if (c.shownFirst == nullptr) {
      std::filesystem::copy_file(folder + "/velmo.qbf", again + "/velmo.qbf");
    } else {
      // The error must happen again in the replay, so the same obstacle is put in its folder.
      std::filesystem::create_directory(again + "/velmo.qbf");
    }
    const auto replay = testing::RunHeadless(c.program,
                                             {{"VELMO_KEYS", settings.at("VELMO_KEYS")},
                                              {"VELMO_CLOCK", settings.at("VELMO_CLOCK")},
                                              {"VELMO_SPEED", speed},
                                              {"VELMO_RECORD", "run.gif"},
                                              {"VELMO_KEYLOG", "keys.log"}},
                                             again);
    EXPECT_EQ(replay.exitStatus, c.shownFirst == nullptr ? 0 : 1) << speed << ": " << replay.standardError;
    // Replaying a log must write that same log again, at either speed and in another folder, so
    // nothing that depends on those may get into it.
    EXPECT_EQ(testing::ReadFile(again + "/keys.log"), log) << speed;
    EXPECT_TRUE(testing::ReadFile(again + "/run.gif") == recorded) << "at speed " << speed << ", the replay's recording differs; log: " << log;
  }
}

// The lost-terminal case types nothing, so its log is ended by the server's going alone. In the
// last case the x is typed while the error message waits for a key, which is why its script must
// hold a '+'.
INSTANTIATE_TEST_SUITE_P(Cases, TypedInTmux,
                         ::testing::Values(TypedCase{"TextEndedByAKey", "velmo1", {"x"}, false, nullptr},
                                           TypedCase{"ClockKeysThenQ", "velmo3", {"a", "b", "Up", "q"}, false, nullptr},
                                           TypedCase{"GraphicsCutByALostTerminal", "velmo2", {}, true, nullptr},
                                           TypedCase{"KeyInTheErrorEndingsWait", "velmo3", {"x"}, false, "Hit any key"}),
                         testing::CaseName());

}  // namespace
}  // namespace velmo
