// The window host's paced sleep on a real display server (Xvfb, in this process): a key typed
// while it sleeps ends the sleep and is taken by the read after it; the press ends that one
// sleep only, and so does the close button. Skipped without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "hosts/window/host.h"
#include "machine/key_queue.h"
#include "test_support.h"
#include "window_test_support.h"

// After the helpers: the X library's names (ClientMessage, ...) are macros.
#if __has_include(<X11/Xlib.h>)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#define VELMO_TEST_XLIB 1
#endif

namespace velmo {
namespace {

using namespace std::chrono_literals;

class KeyWakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"}) {
      if (!testing::live::CommandExists(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    server_ = std::make_unique<testing::live::XvfbServer>();
    ASSERT_TRUE(server_->Running()) << "Xvfb did not start";
    ::setenv("DISPLAY", server_->Display().c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    std::string why;
    host_ = WindowHost::Create(why);
    ASSERT_NE(host_, nullptr) << why;
    host_->Open("velmo-key-wake");
    window_ = testing::live::FindWindow(server_->Display(), "velmo-key-wake");
    ASSERT_FALSE(window_.empty()) << "the window never showed";
    ASSERT_TRUE(RunX("xdotool windowfocus --sync " + window_));
  }
  void TearDown() override {
    if (host_) host_->Close();
    ::unsetenv("SDL_VIDEODRIVER");
    ::unsetenv("DISPLAY");
  }

  bool RunX(const std::string& command) const { return testing::live::RunOnDisplay(server_->Display(), command).succeeded; }
  std::vector<std::string> Collect() const {
    KeyQueue queue;
    host_->CollectKeys(queue, 1);
    std::vector<std::string> keys;
    while (!queue.Empty()) keys.push_back(queue.Take());
    return keys;
  }

  std::unique_ptr<testing::live::XvfbServer> server_;
  std::unique_ptr<WindowHost> host_;
  std::string window_;
};

TEST_F(KeyWakeTest, AKeyTypedDuringALongSleepEndsItAndIsTakenAtTheRead) {
  // The key may be typed before the sleep begins or during it: either way it is news to the sleep.
  std::future<bool> typed = std::async(std::launch::async, [this] { return RunX("xdotool key x"); });
  const Host::Clock::time_point wakeUp = host_->Now() + testing::kPatience;
  host_->SleepUntil(wakeUp);
  const Host::Clock::time_point woke = host_->Now();
  ASSERT_TRUE(typed.get()) << "xdotool could not type";
  EXPECT_LT(woke, wakeUp) << "the sleep lasted to its wake-up, "
                          << std::chrono::duration_cast<std::chrono::milliseconds>(testing::kPatience).count()
                          << " ms, with a key typed at its start";
  EXPECT_EQ(Collect(), std::vector<std::string>{"x"});

  // Nothing new: the next sleep keeps its time, though the press is still counted as read.
  const Host::Clock::time_point shortWakeUp = host_->Now() + 50ms;
  host_->SleepUntil(shortWakeUp);
  EXPECT_GE(host_->Now(), shortWakeUp) << "a sleep with no new key ended early";
}

// A press ends one sleep, not every one until the program reads: a program drawing for a while
// keeps its pace with a key waiting.
TEST_F(KeyWakeTest, AKeyWaitingForItsReadEndsOneSleepOnly) {
  ASSERT_TRUE(RunX("xdotool key y"));
  host_->SleepUntil(host_->Now() + testing::kPatience);
  const Host::Clock::time_point wakeUp = host_->Now() + 50ms;
  host_->SleepUntil(wakeUp);
  EXPECT_GE(host_->Now(), wakeUp) << "the waiting key ended a second sleep";
  EXPECT_EQ(Collect(), std::vector<std::string>{"y"});
}

// The close button ends a sleep as a key does, once: the run ends at its next look, paced.
TEST_F(KeyWakeTest, TheCloseButtonEndsOneSleep) {
  ASSERT_TRUE(testing::live::SendCloseRequest(server_->Display(), window_));
  const Host::Clock::time_point wakeUp = host_->Now() + testing::kPatience;
  host_->SleepUntil(wakeUp);
  EXPECT_LT(host_->Now(), wakeUp) << "the sleep lasted to its wake-up with the close button pressed";
  EXPECT_TRUE(host_->CloseRequested());
  const Host::Clock::time_point shortWakeUp = host_->Now() + 50ms;
  host_->SleepUntil(shortWakeUp);
  EXPECT_GE(host_->Now(), shortWakeUp) << "the close request ended a second sleep";
}

#if VELMO_TEST_XLIB
// A key the X library read off the connection while it waited for a reply (as a present's sync
// does) leaves nothing on the socket to wake a sleep: it is seen in the library's queue.
TEST_F(KeyWakeTest, AKeyAlreadyReadOffTheConnectionEndsTheSleepToo) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_EQ(SDL_GetWindowWMInfo(host_->Window(), &info), SDL_TRUE) << SDL_GetError();
  ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
  ASSERT_TRUE(RunX("xdotool key z"));
  XSync(info.info.x11.display, False);  // the server typed it before this reply: it is queued now
  ASSERT_GT(XEventsQueued(info.info.x11.display, QueuedAlready), 0) << "the key is not in the library's queue";
  const Host::Clock::time_point wakeUp = host_->Now() + testing::kPatience;
  host_->SleepUntil(wakeUp);
  EXPECT_LT(host_->Now(), wakeUp) << "the sleep lasted to its wake-up with a key in the library's queue";
  EXPECT_EQ(Collect(), std::vector<std::string>{"z"});
}
#endif

}  // namespace
}  // namespace velmo
