// The keyboard script on every native host: a script that ends a run headless ends it the same in
// a tmux pane (the terminal host) and in the window under Xvfb, at the same read, with the same
// end snapshot. Skipped without tmux, Xvfb.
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

#include "test_support.h"
#include "window_test_support.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 30s;  // generous: a machine four times oversubscribed

// Waits until `path` exists, or the deadline; whether it came.
bool AwaitFile(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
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

void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }

class ScriptedKeys : public ::testing::TestWithParam<ScriptCase> {
 protected:
  // The same run headless: what the other hosts must match.
  std::string HeadlessEnd(const std::string& folder) {
    const auto run = testing::RunHeadless(GetParam().program, Settings(), folder);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    return testing::ReadFile(folder + "/" + GetParam().endSnapshot);
  }
  std::map<std::string, std::string> Settings() const {
    return {{"VELMO_KEYS", GetParam().keys}, {"VELMO_SNAP", std::string("end:") + GetParam().endSnapshot}, {"VELMO_CLOCK", "10:20:30.40"},
            {"VELMO_SPEED", "20"}};
  }
  std::string Folder(const char* host) const {
    const std::string folder = testing::MakeTempDirectory(std::string("scripted-") + host + "-" + GetParam().name);
    std::filesystem::copy_file(std::string(VELMO_BIN_DIR) + "/../share/velmo.qbf", folder + "/velmo.qbf");
    return folder;
  }
};

TEST_P(ScriptedKeys, EndTheRunInTmuxAsHeadless) {
  if (!testing::live::CommandExists("tmux")) GTEST_SKIP() << "tmux is not installed";
  const std::string expected = HeadlessEnd(Folder("headless"));
  const std::string folder = Folder("tmux");
  std::ofstream(folder + ".conf") << "";
  const std::string socket = "velmo-scripted-" + std::to_string(::getpid());
  const std::string tmux = "tmux -L " + socket + " -f " + folder + ".conf ";
  std::string settings;
  for (const auto& [name, value] : Settings()) settings += name + "=" + value + " ";
  const std::string command = "cd " + folder + " && env VELMO_HOST=terminal TERM=tmux-256color " + settings +
                              testing::live::Binary(GetParam().program) + " 2>errors.txt; echo $? >status.txt";
  ASSERT_TRUE(testing::live::RunOnDisplay("", tmux + "new-session -d -s main -x 100 -y 40 \"" + command + "\"").succeeded);
  const bool ended = AwaitFile(folder + "/status.txt");
  testing::live::RunOnDisplay("", tmux + "kill-server");
  ASSERT_TRUE(ended) << "still running " << kPatience.count() << " s after the start";
  EXPECT_EQ(testing::ReadFile(folder + "/status.txt"), "0\n") << testing::ReadFile(folder + "/errors.txt");
  EXPECT_TRUE(testing::ReadFile(folder + "/" + GetParam().endSnapshot) == expected) << "the end snapshots differ";
}

TEST_P(ScriptedKeys, EndTheRunInTheWindowAsHeadless) {
  if (!testing::live::CommandExists("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  const std::string expected = HeadlessEnd(Folder("headless"));
  testing::live::XvfbServer server;
  ASSERT_TRUE(server.Running()) << "Xvfb did not start";
  const std::string folder = Folder("window");
  std::map<std::string, std::string> environment = Settings();
  environment["DISPLAY"] = server.Display();
  environment["VELMO_HOST"] = "window";
  testing::live::ChildProcess program(testing::live::Binary(GetParam().program),
                                      testing::live::ChildOptions{folder, environment, false});
  const std::optional<int> status = program.WaitFor(std::chrono::duration_cast<std::chrono::milliseconds>(kPatience));
  ASSERT_TRUE(status) << "still running " << kPatience.count() << " s after the start";
  EXPECT_EQ(*status, 0) << program.StandardError();
  EXPECT_TRUE(testing::ReadFile(folder + "/" + GetParam().endSnapshot) == expected) << "the end snapshots differ";
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptedKeys,
                         ::testing::Values(ScriptCase{"Text", "velmo1", "12:x", "end.txt"},
                                           ScriptCase{"Graphics", "velmo2", "9:x", "end.png"},
                                           ScriptCase{"Clock", "velmo3", "3:a,6:q", "end.png"}),
                         testing::CaseName());

}  // namespace
}  // namespace velmo
