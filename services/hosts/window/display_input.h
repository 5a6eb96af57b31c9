// The display server's connection as a source of input to sleep on: a paced sleep of the window
// host waits on it beside the end request, so a key typed during a long sleep ends it at once.
// Known only on X; elsewhere the host sleeps as every host does.
#pragma once

#include <chrono>

#include "hosts/window/sdl.h"

namespace velmo {

class DisplayInput {
 public:
  using Clock = std::chrono::steady_clock;

  // The connection behind `window`'s display, when SDL says which it is.
  explicit DisplayInput(SDL_Window* window);

  [[nodiscard]] bool Known() const { return descriptor_ >= 0; }
  // Events the X library already read off the connection (while it waited for a reply): the
  // connection shows nothing more, but a pump hands them over.
  [[nodiscard]] bool Queued() const;
  // Sleeps until `wakeUp`, until an end is requested, or until the connection has input; true
  // for input.
  bool WaitUntil(Clock::time_point wakeUp) const;

 private:
  void* display_ = nullptr;  // the X library's Display, kept opaque here
  int descriptor_ = -1;
};

}  // namespace velmo
