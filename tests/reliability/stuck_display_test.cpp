// The window host on a display server that stops answering: another client holds a server grab,
// or the server itself is stopped (SIGSTOP). A signal still ends the run while the display stays
// stuck, by that signal, with its recording and its end snapshot complete. Skipped without Xvfb,
// xdotool and (for the grab) Xlib.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <ostream>

#include "recording_gif_reader.h"
#include "test_support.h"
#include "window_test_support.h"

// Last: its macros (ClientMessage, Status, ...) would rename what the helpers above declare.
#if VELMO_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace velmo {
namespace {

using namespace std::chrono_literals;

enum class Stuck { kGrabbed, kStopped };

struct StuckCase {
  const char* name;
  const char* program;
  Stuck how;
  int endSignal;
};

void PrintTo(const StuckCase& testCase, std::ostream* out) { *out << testCase.name; }

// A client that grabs the server, so that it serves nobody else, until the object goes.
class ServerGrab {
 public:
  explicit ServerGrab(const std::string& display) {
#if VELMO_HAVE_X11
    int ready[2];
    if (::pipe(ready) != 0) return;
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::Display* connection = XOpenDisplay(display.c_str());
      if (connection == nullptr) std::_Exit(1);
      XGrabServer(connection);
      XSync(connection, False);
      [[maybe_unused]] const ssize_t written = ::write(ready[1], "g", 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    struct pollfd answer {ready[0], POLLIN, 0};
    char byte = 0;
    held_ = ::poll(&answer, 1, 10000) > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
#else
    (void)display;
#endif
  }
  ServerGrab(const ServerGrab&) = delete;
  ServerGrab& operator=(const ServerGrab&) = delete;
  ~ServerGrab() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  [[nodiscard]] bool Held() const { return held_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

class StuckDisplay : public ::testing::TestWithParam<StuckCase> {};

TEST_P(StuckDisplay, ASignalEndsTheRunWithItsOutputsComplete) {
  for (const char* tool : {"Xvfb", "xdotool"}) {
    if (!testing::live::CommandExists(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const StuckCase& c = GetParam();
#if !VELMO_HAVE_X11
  if (c.how == Stuck::kGrabbed) GTEST_SKIP() << "built without Xlib";
#endif
  testing::live::XvfbServer server("1024x768x24");
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const std::string folder = testing::MakeTempDirectory(std::string("stuck-display-") + c.name);
  std::filesystem::copy_file(std::string(VELMO_BIN_DIR) + "/../share/velmo.qbf", folder + "/velmo.qbf");
  testing::live::ChildProcess program(
      testing::live::Binary(c.program),
      {folder,
       {{"DISPLAY", server.Display()}, {"VELMO_HOST", "window"}, {"VELMO_RECORD", "run.gif"}, {"VELMO_SNAP", "end:end.png"}},
       false});
  ASSERT_FALSE(testing::live::FindWindow(server.Display(), c.program).empty()) << program.StandardError();
  std::this_thread::sleep_for(300ms);  // into its loop
  ASSERT_TRUE(program.Running()) << program.StandardError();

  std::optional<ServerGrab> grab;
  if (c.how == Stuck::kGrabbed) {
    grab.emplace(server.Display());
    ASSERT_TRUE(grab->Held()) << "the grab was not taken";
  } else {
    server.Signal(SIGSTOP);
  }
  std::this_thread::sleep_for(300ms);  // the program's calls to the display pile up meanwhile
  program.Signal(c.endSignal);
  // The display stays stuck all this time: without the watch the run waits for it for ever.
  const std::optional<int> status = program.WaitFor(testing::kPatience);
  EXPECT_EQ(status, 128 + c.endSignal) << "ended by its signal while the display was stuck; " << program.StandardError();
  grab.reset();
  server.Signal(SIGCONT);

  const testing::GifRead gif = testing::ReadGif(folder + "/run.gif");
  EXPECT_TRUE(gif.ok) << "the recording complete";
  EXPECT_GE(gif.frames.size(), 1U);
  EXPECT_TRUE(std::filesystem::exists(folder + "/end.png")) << "the end snapshot written";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StuckDisplay,
                         ::testing::Values(StuckCase{"Velmo1GrabbedTerm", "velmo1", Stuck::kGrabbed, SIGTERM},
                                           StuckCase{"Velmo2StoppedInt", "velmo2", Stuck::kStopped, SIGINT},
                                           StuckCase{"Velmo3GrabbedInt", "velmo3", Stuck::kGrabbed, SIGINT},
                                           StuckCase{"Velmo3StoppedTerm", "velmo3", Stuck::kStopped, SIGTERM}),
                         testing::CaseName());

}  // namespace
}  // namespace velmo
