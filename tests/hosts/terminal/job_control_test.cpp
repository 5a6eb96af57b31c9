// The programs as jobs of an interactive shell in tmux: started in the background they are
// stopped by the terminal before they change or ask it anything, and the shell works on; `fg`
// brings the picture, Ctrl+Z gives the terminal back, `bg` stops them again, and the end leaves
// the shell's terminal as it was. Nothing the program asks the terminal reaches the shell as
// typed input. Skipped without tmux or bash.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <thread>

#include "recording_gif_reader.h"
#include "test_support.h"
#include "wait_until.h"
#include "window_test_support.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;

struct JobCase {
  const char* name;
  const char* program;
  const char* endKey;
};

void PrintTo(const JobCase& testCase, std::ostream* out) { *out << testCase.name; }

// An interactive shell in tmux, in a folder of its own with the font.
template <typename Case>
class ShellInTmux : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    for (const char* tool : {"tmux", "bash"}) {
      if (!testing::live::CommandExists(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    folder_ = testing::MakeTempDirectory(std::string("job-") + this->GetParam().name);
    std::filesystem::copy_file(std::string(VELMO_BIN_DIR) + "/../share/velmo.qbf", folder_ + "/velmo.qbf");
    socket_ = testing::ProcessTempPath("tmux.sock");  // the server's own, gone with the test's folders
    const std::string shell = "cd " + folder_ + " && exec env -i HOME=" + folder_ +
                              " PATH=/usr/bin:/bin TERM=tmux-256color VELMO_HOST=terminal PS1=ready: bash --norc --noprofile -i";
    ASSERT_TRUE(Tmux("new-session -d -s main -x 120 -y 40 '" + shell + "'").succeeded);
    ASSERT_TRUE(WaitForPane([](const std::string& text) { return text.find("ready:") != std::string::npos; }));
  }
  void TearDown() override {
    if (!socket_.empty()) Tmux("kill-server");
  }

  testing::live::CommandResult Tmux(const std::string& arguments) {
    return testing::live::RunOnDisplay("", "tmux -S " + socket_ + " -f /dev/null " + arguments);
  }
  std::string Pane() { return Tmux("capture-pane -p -t main").output; }
  std::string Format(const std::string& format) {
    std::string out = Tmux("display-message -p -t main '" + format + "'").output;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  bool WaitForPane(const std::function<bool(const std::string&)>& shown) {
    return testing::WaitUntil([&] { return shown(Pane()); }, testing::kPatience, 50ms);
  }
  bool WaitForFormat(const std::string& format, const std::string& value) {
    return testing::WaitUntil([&] { return Format(format) == value; }, testing::kPatience, 50ms);
  }
  // Whether the program's picture is on the pane: the prompt gone, something drawn.
  static bool PictureShown(const std::string& text) {
    return text.find("ready:") == std::string::npos && text.find_first_not_of(" \n") != std::string::npos;
  }
  // Whether the job whose number the shell wrote to .job.pid is stopped.
  bool JobStopped() const {
    const std::string pid = testing::ReadFile(folder_ + "/.job.pid");
    const std::string stat = pid.empty() ? "" : testing::ReadFile("/proc/" + pid.substr(0, pid.find('\n')) + "/stat");
    const std::size_t state = stat.rfind(") ");
    return state != std::string::npos && stat.compare(state + 2, 1, "T") == 0;
  }
  // Types a command at the shell and waits for what it prints; the shell's terminal is as found
  // when the output is exactly that line (no answer of the terminal's was typed before it).
  ::testing::AssertionResult ShellWorks(const std::string& word) {
    Tmux("send-keys -t main 'echo " + word + "' Enter");
    if (!WaitForPane([&](const std::string& text) { return text.find("\n" + word + "\n") != std::string::npos; })) {
      return ::testing::AssertionFailure() << "the shell did not answer: " << Pane();
    }
    if (Format("#{alternate_on}") != "0") return ::testing::AssertionFailure() << "on the alternate screen";
    if (Format("#{cursor_flag}") != "1") return ::testing::AssertionFailure() << "the cursor is hidden";
    return ::testing::AssertionSuccess();
  }
  bool StoppedJobListed() {
    Tmux("send-keys -t main 'jobs' Enter");
    return WaitForPane([](const std::string& text) { return text.rfind("Stopped") != std::string::npos; });
  }

  // The files the runs left, the shell's own (dot files) aside.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (name.front() != '.') names.insert(name);
    }
    return names;
  }

  std::string folder_;
  std::string socket_;
};

class Job : public ShellInTmux<JobCase> {};

TEST_P(Job, InTheBackgroundLeavesTheShellsTerminalAloneAndInTheForegroundRuns) {
  const JobCase& c = GetParam();
  Tmux("send-keys -t main 'clear; " + testing::live::Binary(c.program) + " & echo $! > .job.pid' Enter");
  // Stopped once it would have used the terminal: by then anything it did to it is there.
  EXPECT_TRUE(testing::WaitUntil([&] { return JobStopped(); })) << "the job never stopped: " << Pane();
  EXPECT_TRUE(ShellWorks("typed-at-shell-1"));
  EXPECT_TRUE(StoppedJobListed()) << Pane();

  Tmux("send-keys -t main 'fg' Enter");
  EXPECT_TRUE(WaitForFormat("#{alternate_on}", "1")) << "taken over once in the foreground";
  EXPECT_TRUE(WaitForPane(PictureShown)) << "the whole picture drawn: " << Pane();

  Tmux("send-keys -t main C-z");
  EXPECT_TRUE(WaitForFormat("#{alternate_on}", "0")) << "given back for the stop";
  EXPECT_TRUE(ShellWorks("typed-at-shell-2"));
  Tmux("send-keys -t main 'bg' Enter");
  EXPECT_TRUE(WaitForPane([](const std::string& text) { return text.find("ready:bg\n[1]+") != std::string::npos; }))
      << "the shell continued no job: " << Pane();
  EXPECT_TRUE(testing::WaitUntil([&] { return JobStopped(); })) << "the continued job never stopped again: " << Pane();
  EXPECT_TRUE(ShellWorks("typed-at-shell-3")) << "continued in the background, it is stopped again";

  Tmux("send-keys -t main 'fg' Enter");
  EXPECT_TRUE(WaitForFormat("#{alternate_on}", "1"));
  EXPECT_TRUE(WaitForPane(PictureShown)) << "drawn again in the foreground: " << Pane();
  Tmux("send-keys -t main " + std::string(c.endKey));
  EXPECT_TRUE(WaitForFormat("#{alternate_on}", "0"));
  Tmux("send-keys -t main 'echo ended-with-$?' Enter");
  EXPECT_TRUE(WaitForPane([](const std::string& text) { return text.find("\nended-with-0\n") != std::string::npos; })) << Pane();
  EXPECT_TRUE(ShellWorks("typed-at-shell-4"));
}

// A recorded job stopped with Ctrl+Z and ended from the shell while stopped: `kill %1` and
// `kill -HUP %1` (the shell continues the job after these), or a signal then `kill -CONT`. It
// ends in the background within 2 s, with the recording complete under its name and the
// shell's terminal untouched; it never waits for `fg`.
struct KilledCase {
  const char* name;
  const char* program;
  const char* ending;  // typed at the shell
};

void PrintTo(const KilledCase& testCase, std::ostream* out) { *out << testCase.name; }

class StoppedJobKilled : public ShellInTmux<KilledCase> {};

TEST_P(StoppedJobKilled, EndsInTheBackgroundWithItsRecordingComplete) {
  const KilledCase& c = GetParam();
  Tmux("send-keys -t main 'clear; VELMO_RECORD=run.gif " + testing::live::Binary(c.program) + "' Enter");
  EXPECT_TRUE(WaitForFormat("#{alternate_on}", "1"));
  EXPECT_TRUE(WaitForPane(PictureShown)) << "drawn: " << Pane();
  Tmux("send-keys -t main C-z");
  EXPECT_TRUE(WaitForFormat("#{alternate_on}", "0")) << "given back for the stop";
  EXPECT_TRUE(StoppedJobListed()) << Pane();
  Tmux("send-keys -t main 'clear; p=$(jobs -p %1); " + std::string(c.ending) +
       "; while kill -0 $p 2>/dev/null; do sleep 0.05; done; echo job-ended' Enter");
  // After the clear, the line may be the pane's first, or come after the shell's word on the job.
  // A job that waited for `fg` would never end.
  EXPECT_TRUE(WaitForPane([](const std::string& text) {
    return text.rfind("job-ended\n", 0) == 0 || text.find("\njob-ended\n") != std::string::npos;
  })) << "the stopped job never ended: " << Pane();
  EXPECT_TRUE(ShellWorks("typed-at-shell"));
  EXPECT_EQ(Files(), (std::set<std::string>{"run.gif", "velmo.qbf"}));
  const testing::GifRead gif = testing::ReadGif(folder_ + "/run.gif");
  EXPECT_TRUE(gif.ok);
  EXPECT_GE(gif.frames.size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoppedJobKilled,
                         ::testing::Values(KilledCase{"Velmo1Term", "velmo1", "kill %1"},
                                           KilledCase{"Velmo2Hup", "velmo2", "kill -HUP %1"},
                                           KilledCase{"Velmo3Term", "velmo3", "kill %1"},
                                           KilledCase{"Velmo3Hup", "velmo3", "kill -HUP %1"},
                                           KilledCase{"Velmo3IntThenCont", "velmo3", "kill -INT %1; kill -CONT %1"},
                                           KilledCase{"Velmo3QuitThenCont", "velmo3", "kill -QUIT %1; kill -CONT %1"}),
                         testing::CaseName());

// A job of a shell that dies (kill -9): its stopped group is orphaned and hung up, and cannot be
// stopped any more. It ends within 2 s, its recording complete, never having taken the terminal
// it waited for; it does not wait for ever for a foreground that will never come.
class OrphanedJobHungUp : public ShellInTmux<JobCase> {};

bool Ended(const std::string& pidFile) {
  const std::string pid = testing::ReadFile(pidFile);
  if (pid.empty()) return false;
  const std::string stat = testing::ReadFile("/proc/" + pid.substr(0, pid.find('\n')) + "/stat");
  const std::size_t state = stat.rfind(") ");
  return stat.empty() || (state != std::string::npos && stat.compare(state + 2, 1, "Z") == 0);
}

TEST_P(OrphanedJobHungUp, EndsWithItsRecordingComplete) {
  const JobCase& c = GetParam();
  Tmux("send-keys -t main 'PS1=inner: bash --norc --noprofile -i' Enter");
  ASSERT_TRUE(WaitForPane([](const std::string& text) { return text.find("inner:") != std::string::npos; }));
  Tmux("send-keys -t main 'echo $$ > .shell.pid; VELMO_RECORD=run.gif " + testing::live::Binary(c.program) +
       " & echo $! > .job.pid' Enter");
  EXPECT_TRUE(testing::WaitUntil([&] { return JobStopped(); })) << "the job never stopped: " << Pane();
  EXPECT_TRUE(StoppedJobListed()) << Pane();
  const std::string shell = testing::ReadFile(folder_ + "/.shell.pid");
  ASSERT_FALSE(shell.empty());
  ASSERT_EQ(::kill(std::stoi(shell), SIGKILL), 0);
  // A job that waited for a foreground would never end.
  EXPECT_TRUE(testing::WaitUntil([&] { return Ended(folder_ + "/.job.pid"); })) << "the hung-up job still runs";
  EXPECT_EQ(Files(), (std::set<std::string>{"run.gif", "velmo.qbf"}));
  EXPECT_TRUE(ShellWorks("typed-at-shell"));
}

INSTANTIATE_TEST_SUITE_P(Cases, OrphanedJobHungUp,
                         ::testing::Values(JobCase{"Velmo1", "velmo1", "x"}, JobCase{"Velmo3", "velmo3", "q"}),
                         testing::CaseName());

INSTANTIATE_TEST_SUITE_P(Cases, Job,
                         ::testing::Values(JobCase{"Velmo1", "velmo1", "x"}, JobCase{"Velmo2", "velmo2", "x"},
                                           JobCase{"Velmo3", "velmo3", "q"}),
                         testing::CaseName());

}  // namespace
}  // namespace velmo
