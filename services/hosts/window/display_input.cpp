// Waiting on the X connection's socket with ppoll, as the end request's own sleep waits on its
// self-pipe: both wake the one sleep.
#include "hosts/window/display_input.h"

#include <poll.h>

#include <ctime>

#include "machine/end_request.h"

#if VELMO_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace velmo {

DisplayInput::DisplayInput([[maybe_unused]] SDL_Window* window) {
#if VELMO_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  display_ = info.info.x11.display;
  descriptor_ = ConnectionNumber(info.info.x11.display);
#endif
}

bool DisplayInput::Queued() const {
#if VELMO_HAVE_X11
  return display_ != nullptr && XEventsQueued(static_cast<::Display*>(display_), QueuedAlready) > 0;
#else
  return false;
#endif
}

bool DisplayInput::WaitUntil(Clock::time_point wakeUp) const {
  struct pollfd sources[2] = {{descriptor_, POLLIN, 0}, {EndRequestDescriptor(), POLLIN, 0}};
  const nfds_t count = sources[1].fd >= 0 ? 2 : 1;
  for (;;) {
    if (EndWasRequested()) return false;
    const auto left = wakeUp - Clock::now();
    if (left <= Clock::duration::zero()) return false;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const struct timespec timeout {
      static_cast<time_t>(seconds.count()), static_cast<long>(std::chrono::nanoseconds(left - seconds).count())
    };
    // A signal (no restart) or the end's pipe goes round to the look at the request.
    if (::ppoll(sources, count, &timeout, nullptr) > 0 && sources[0].revents != 0) return true;
  }
}

}  // namespace velmo
