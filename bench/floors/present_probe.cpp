// Preloaded into a window program by the floor benchmarks, then lets SDL present as usual.
// - VELMO_PRESENT_PROBE=file: at the first present (through a window surface or a renderer) it
//   writes the monotonic time in nanoseconds and the window's size.
// - VELMO_PRESENT_TRACE=file: at every present of the window's surface it writes one line, the
//   monotonic time in nanoseconds, the window's size, the rectangles' count and each rectangle
//   (x y w h); a count of 0 is the whole surface. The window floor replays such a trace.
// Both files are created afresh, never through an existing name.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool noted = false;
int traceFile = -2;  // not opened yet

long long MonotonicNs() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

int CreateAfresh(const char* path) { return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600); }

std::string TimeAndSize(SDL_Window* window) {
  int width = 0, height = 0;
  if (window != nullptr) SDL_GetWindowSize(window, &width, &height);
  return std::to_string(MonotonicNs()) + " " + std::to_string(width) + " " + std::to_string(height);
}

void NoteFirstPresent(SDL_Window* window) {
  if (noted) return;
  noted = true;
  const char* path = std::getenv("VELMO_PRESENT_PROBE");
  if (path == nullptr) return;
  const std::string line = TimeAndSize(window) + "\n";
  const int file = CreateAfresh(path);
  if (file < 0) return;
  if (write(file, line.data(), line.size()) != static_cast<ssize_t>(line.size())) unlink(path);
  close(file);
}

// One write a present: the trace is read while the program still runs.
void Trace(SDL_Window* window, const SDL_Rect* rects, int count) {
  if (traceFile == -2) {
    const char* path = std::getenv("VELMO_PRESENT_TRACE");
    traceFile = path != nullptr ? CreateAfresh(path) : -1;
  }
  if (traceFile < 0) return;
  std::string line = TimeAndSize(window) + " " + std::to_string(count);
  for (int i = 0; i < count; ++i) {
    line += " " + std::to_string(rects[i].x) + " " + std::to_string(rects[i].y) + " " + std::to_string(rects[i].w) +
            " " + std::to_string(rects[i].h);
  }
  line += "\n";
  if (write(traceFile, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    close(traceFile);
    traceFile = -1;
  }
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int SDL_UpdateWindowSurface(SDL_Window* window) {
  NoteFirstPresent(window);
  Trace(window, nullptr, 0);
  return Next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface")(window);
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  NoteFirstPresent(window);
  if (count > 0) Trace(window, rects, count);
  return Next<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects")(window, rects, count);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  NoteFirstPresent(SDL_RenderGetWindow(renderer));
  Next<void (*)(SDL_Renderer*)>("SDL_RenderPresent")(renderer);
}

}  // extern "C"
