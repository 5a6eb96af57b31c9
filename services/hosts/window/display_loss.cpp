// The X connection's error handlers. Xlib calls the fatal one when the server's socket breaks;
// it must not return (Xlib would exit), so it writes with write(2), has the machine complete the
// run's outputs without the host and leaves with _exit. A
// refused request (another client destroyed our window) only sets a flag: the host ends the
// program at its next event pump, through the usual ending.
#include "hosts/window/display_loss.h"

#include "machine/machine.h"

#include <unistd.h>

#include <cstring>

#if VELMO_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace velmo {
namespace {

char message[160] = "the display server went away\n";
std::string programLabel;
bool requestRefused = false;
bool windowGone = false;  // a refusal named our window or drawable
#if VELMO_HAVE_X11
::Display* refusingDisplay = nullptr;
#endif

void WriteError(const char* text) {
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
}

#if VELMO_HAVE_X11
int OnConnectionLost(::Display*) {
  ReportDisplayLoss();
  EndRunWithoutHost();
}

// Xlib's default would print the request and exit; SDL's safety net ends in that default too.
int OnRequestRefused(::Display* display, XErrorEvent* error) {
  windowGone = windowGone || error->error_code == BadWindow || error->error_code == BadDrawable;
  requestRefused = true;
  refusingDisplay = display;
  return 0;
}
#endif

}  // namespace

void ReportDisplayLoss() { WriteError(message); }

bool WindowLost() {
  if (!requestRefused) return false;
  static bool reported = false;
  if (!reported) {
    WriteError((programLabel + (windowGone ? ": the window went away\n" : ": the display server refused a request\n")).c_str());
  }
  reported = true;
  return true;
}

void AwaitRefusals() {
#if VELMO_HAVE_X11
  if (refusingDisplay != nullptr) XSync(refusingDisplay, False);
#endif
}

void WatchForDisplayLoss(const std::string& programName, [[maybe_unused]] bool x11Connection) {
  programLabel = programName;
  const std::string text = programName + ": the display server went away\n";
  std::strncpy(message, text.c_str(), sizeof message - 1);
#if VELMO_HAVE_X11
  if (x11Connection) {
    XSetIOErrorHandler(OnConnectionLost);
    XSetErrorHandler(OnRequestRefused);
  }
#endif
}

}  // namespace velmo
