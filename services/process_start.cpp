// The process's start: standard streams and the file size signal.
#include "process_start.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace velmo {

// The browser's streams are the page's, and it has no file size limit to signal.
#ifndef __EMSCRIPTEN__
namespace {

constexpr int kStandardStreams = 3;
constexpr int kCannotStartStatus = 2;

bool IsOpen(int descriptor) { return ::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF; }

// open() returns the lowest free number, so the closed streams are filled from 0 upwards; one
// that lands above 2 means the stream was open after all and is closed again.
void OpenClosedStreams() {
  for (int descriptor = 0; descriptor < kStandardStreams; ++descriptor) {
    if (IsOpen(descriptor)) continue;
    const int opened = ::open("/dev/null", O_RDWR | O_NOCTTY);
    if (opened < 0) std::_Exit(kCannotStartStatus);
    if (opened >= kStandardStreams) ::close(opened);
  }
}

}  // namespace

void PrepareProcess() {
  OpenClosedStreams();
  ::signal(SIGXFSZ, SIG_IGN);
}
#else
void PrepareProcess() {}
#endif

}  // namespace velmo
