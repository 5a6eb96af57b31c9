// Non-blocking frame output. Each write holds back a stop, so that the frame's bytes never
// follow the restore into the shell's screen; a terminal that went away ends the run.
#include "hosts/terminal/session/frame_output.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "hosts/terminal/session/session.h"

namespace velmo {
namespace {

// Where no descriptor of our own could be opened, writes on the shared one go in pieces this
// small, and only when the terminal says it has room: it then takes them without waiting.
constexpr std::size_t kSharedPiece = 128;

// A descriptor of our own on the same terminal, not blocking; -1 when it cannot be had.
int OpenOwnDescriptor(int fd) {
  // Only a terminal is opened again: another device might do something on being opened.
  if (::isatty(fd) == 0) return -1;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const int own = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (own >= 0 && ::isatty(own) == 0) {
    ::close(own);
    return -1;
  }
  return own;
}

class StopDeferral {
 public:
  StopDeferral() {
    sigset_t stop;
    ::sigemptyset(&stop);
    ::sigaddset(&stop, SIGTSTP);
    ::pthread_sigmask(SIG_BLOCK, &stop, &previous_);
  }
  StopDeferral(const StopDeferral&) = delete;
  StopDeferral& operator=(const StopDeferral&) = delete;
  ~StopDeferral() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_{};
};

}  // namespace

FrameOutput::FrameOutput(int fd) : fd_(fd), ownFd_(OpenOwnDescriptor(fd)) {}

FrameOutput::~FrameOutput() {
  if (ownFd_ >= 0) ::close(ownFd_);
}

bool FrameOutput::Flush() {
  while (sent_ < kept_.size()) {
    const StopDeferral deferral;
    // Given back meanwhile (stopped): what was kept is no longer wanted.
    if (!TerminalTaken()) {
      Drop();
      return true;
    }
    std::size_t length = kept_.size() - sent_;
    int fd = ownFd_;
    if (fd < 0) {
      struct pollfd output {fd_, POLLOUT, 0};
      if (::poll(&output, 1, 0) <= 0 || (output.revents & POLLOUT) == 0) return false;
      fd = fd_;
      length = std::min(length, kSharedPiece);
    }
    const ssize_t written = ::write(fd, kept_.data() + sent_, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) return false;
      AbandonTerminal();  // the run ends at the machine's next look; nothing more is written
      Drop();
      return true;
    }
    sent_ += static_cast<std::size_t>(written);
  }
  Drop();
  return true;
}

void FrameOutput::Send(const std::string& bytes) {
  if (sent_ > 0) {
    kept_.erase(0, sent_);
    sent_ = 0;
  }
  kept_ += bytes;
  Flush();
}

void FrameOutput::Drop() {
  kept_.clear();
  sent_ = 0;
}

}  // namespace velmo
