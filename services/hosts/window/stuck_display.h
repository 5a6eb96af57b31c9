// A display server that stops answering (another client holds a server grab, the server is
// stopped) leaves the window host's calls waiting inside the X library for as long as it likes.
// Once an end is asked for, the run must still end: when it has not ended a short while after
// the request and the host is then inside such a call, a watcher thread completes the outputs
// without the host and ends the process, leaving the display to its fate.
#pragma once

#include <atomic>
#include <thread>

namespace velmo {

class StuckDisplayWatch {
 public:
  // Watches only where an end can be asked for from outside (the ending signals are caught).
  StuckDisplayWatch();
  StuckDisplayWatch(const StuckDisplayWatch&) = delete;
  StuckDisplayWatch& operator=(const StuckDisplayWatch&) = delete;
  ~StuckDisplayWatch();

  // Marks the host's calls that talk to the display (none without a watch). A call that comes
  // back after the watcher took over the ending never returns: the process is ending under it.
  class Call {
   public:
    explicit Call(StuckDisplayWatch* watch);
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    ~Call();

   private:
    StuckDisplayWatch* watch_;
  };

 private:
  void Watch();
  // The ending once the host stays inside a display call past the grace time.
  void AwaitStuckCall();
  void Enter();
  void Leave();

  // The depth of display calls under way; kTakenOver once the watcher ends the run.
  std::atomic<int> calls_{0};
  int stopRead_ = -1;
  int stopWrite_ = -1;
  std::thread watcher_;
};

}  // namespace velmo
