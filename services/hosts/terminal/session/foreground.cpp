// Foreground checks through tcgetpgrp; the stop is the terminal's own signal, so the shell
// reports the job as stopped for terminal output and `fg` continues it.
#include "hosts/terminal/session/foreground.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "machine/end_request.h"

namespace velmo {
namespace {

// How often a job that cannot be stopped looks whether it was brought forward.
constexpr int kBackgroundPollMs = 100;

}  // namespace

bool InForeground(int terminalFd) {
  const pid_t foreground = ::tcgetpgrp(terminalFd);
  // Not our controlling terminal (or none): no job control to obey.
  if (foreground < 0) return true;
  return foreground == ::getpgrp();
}

bool WaitForForeground(int terminalFd) {
  while (!InForeground(terminalFd)) {
    // A run ending (a hang-up of an orphaned job, which cannot be stopped) ends without it.
    if (EndRequested()) return false;
    ::kill(0, SIGTTOU);
    if (InForeground(terminalFd)) return true;
    ::poll(nullptr, 0, kBackgroundPollMs);
  }
  return true;
}

}  // namespace velmo
