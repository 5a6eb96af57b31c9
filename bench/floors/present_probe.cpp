// Preloaded into a window program by the floor benchmarks: at its first present (through a
// window surface or a renderer) it writes the monotonic time in nanoseconds and the window's
// size to the file named by VELMO_PRESENT_PROBE, then lets SDL present as usual.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace {

bool noted = false;

void NoteFirstPresent(SDL_Window* window) {
  if (noted) return;
  noted = true;
  const char* path = std::getenv("VELMO_PRESENT_PROBE");
  if (path == nullptr) return;
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  int width = 0, height = 0;
  if (window != nullptr) SDL_GetWindowSize(window, &width, &height);
  char line[96];
  const int length = std::snprintf(line, sizeof line, "%lld %d %d\n",
                                   static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, width, height);
  const int file = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (file < 0) return;
  if (write(file, line, static_cast<std::size_t>(length)) != length) unlink(path);
  close(file);
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int SDL_UpdateWindowSurface(SDL_Window* window) {
  NoteFirstPresent(window);
  return Next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface")(window);
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  NoteFirstPresent(window);
  return Next<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects")(window, rects, count);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  NoteFirstPresent(SDL_RenderGetWindow(renderer));
  Next<void (*)(SDL_Renderer*)>("SDL_RenderPresent")(renderer);
}

}  // extern "C"
