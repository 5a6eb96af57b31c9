// The X connection's fatal-error handler. Xlib calls it when the server's socket breaks; it
// must not return (Xlib would exit), so it writes with write(2) and leaves with _exit.
#include "hosts/window/display_loss.h"

#include <unistd.h>

#include <cstring>

#if VELMO_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace velmo {
namespace {

char message[160] = "the display server went away\n";

#if VELMO_HAVE_X11
int OnConnectionLost(::Display*) {
  ReportDisplayLoss();
  ::_exit(1);
}
#endif

}  // namespace

void ReportDisplayLoss() {
  const std::size_t length = std::strlen(message);
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, length);
}

void WatchForDisplayLoss(const std::string& programName, [[maybe_unused]] bool x11Connection) {
  const std::string text = programName + ": the display server went away\n";
  std::strncpy(message, text.c_str(), sizeof message - 1);
#if VELMO_HAVE_X11
  if (x11Connection) XSetIOErrorHandler(OnConnectionLost);
#endif
}

}  // namespace velmo
