// The first size from the usable area of the screen and the window's frame: estimated when the
// window is created, then, as soon as the window manager has framed it, measured.
#include "hosts/window/first_size.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <memory>
#include <string>

#if VELMO_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace velmo {
namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
// A window manager frames a new window within a few tens of milliseconds; past this the estimate
// stays.
constexpr Uint32 kFrameWaitMs = 250;

SDL_Rect UsableArea(int display) {
  SDL_Rect area{0, 0, kScreenWidth, kScreenHeight};
  if (SDL_GetDisplayUsableBounds(display, &area) != 0 && SDL_GetDisplayBounds(display, &area) != 0) {
    area = SDL_Rect{0, 0, kScreenWidth, kScreenHeight};
  }
  return area;
}

// Whether a window manager runs on an X screen: it owns the screen's WM_Sn selection.
#if VELMO_HAVE_X11
bool WindowManagerOwns(::Display* display, int screen) {
  const std::string selection = "WM_S" + std::to_string(screen);
  return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != None;
}
#endif

// The same for the window's screen; nullopt when the window is not on X.
std::optional<bool> WindowManagerRuns([[maybe_unused]] SDL_Window* window) {
#if VELMO_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  return WindowManagerOwns(info.info.x11.display, DefaultScreen(info.info.x11.display));
#else
  return std::nullopt;
#endif
}

// Before there is a window: asked on a short connection of our own to the display SDL's X11
// driver uses; nullopt when that cannot be asked.
std::optional<bool> WindowManagerRunsOnDisplay() {
#if VELMO_HAVE_X11
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::string(driver) != "x11") return std::nullopt;
  const std::unique_ptr<::Display, int (*)(::Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) return std::nullopt;
  return WindowManagerOwns(display.get(), DefaultScreen(display.get()));
#else
  return std::nullopt;
#endif
}

// Sizes the window to the first size for `frame`, and centres it on the screen it is on when it
// changed size or does not lie within the screen's usable area with its frame.
void Place(SDL_Window* window, const WindowFrame& frame, std::optional<WindowSize> asked) {
  const SDL_Rect area = UsableArea(std::max(0, SDL_GetWindowDisplayIndex(window)));
  int width = 0, height = 0, x = 0, y = 0;
  SDL_GetWindowSize(window, &width, &height);
  SDL_GetWindowPosition(window, &x, &y);
  const WindowSize size = asked.value_or(FirstSize(area, frame));
  const bool resized = width != size.width || height != size.height;
  const bool inside = x - frame.left >= area.x && y - frame.top >= area.y &&
                      x + width + frame.right <= area.x + area.w && y + height + frame.bottom <= area.y + area.h;
  if (!resized && inside) return;
  width = size.width;
  height = size.height;
  if (resized) SDL_SetWindowSize(window, width, height);
  const SDL_Point place = CentredPlace(area, width, height, frame);
  SDL_SetWindowPosition(window, place.x, place.y);
}

}  // namespace

WindowSize FirstSize(const SDL_Rect& area, const WindowFrame& frame) {
  const long roomWidth = static_cast<long>(area.w) - frame.left - frame.right;
  const long roomHeight = static_cast<long>(area.h) - frame.top - frame.bottom;
  long width = std::min({roomWidth, roomHeight * 4 / 3, static_cast<long>(kLargestFirstSize.width)});
  width = std::max(width / 4 * 4, static_cast<long>(kScreenWidth));
  // A whole factor a tenth smaller or less: every picture pixel the same number of screen pixels.
  const long factor = width / kScreenWidth;
  if (factor * kScreenWidth * 10 >= width * 9) width = factor * kScreenWidth;
  return WindowSize{static_cast<int>(width), static_cast<int>(width * 3 / 4)};
}

SDL_Point CentredPlace(const SDL_Rect& area, int width, int height, const WindowFrame& frame) {
  const int outerWidth = width + frame.left + frame.right;
  const int outerHeight = height + frame.top + frame.bottom;
  return SDL_Point{area.x + std::max(0, (area.w - outerWidth) / 2) + frame.left,
                   area.y + std::max(0, (area.h - outerHeight) / 2) + frame.top};
}

std::optional<WindowFrame> AwaitWindowFrame(SDL_Window* window) {
  const std::optional<bool> managed = WindowManagerRuns(window);
  if (!managed) return std::nullopt;
  if (!*managed) return WindowFrame{};
  // SDL learns the frame from the window manager's property on the window, as events come in;
  // pumping only moves them to SDL's queue, so no key is lost.
  const Uint32 start = SDL_GetTicks();
  for (;;) {
    SDL_PumpEvents();
    WindowFrame frame;
    if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) return std::nullopt;
    if (frame != WindowFrame{}) return frame;
    if (SDL_GetTicks() - start >= kFrameWaitMs) return std::nullopt;
    SDL_Delay(5);
  }
}

FirstWindow OpenAtFirstSize(const char* title, std::optional<WindowSize> asked) {
  const std::optional<bool> managed = WindowManagerRunsOnDisplay();
  const bool frameKnown = managed.has_value() && !*managed;
  const WindowFrame frame = frameKnown ? WindowFrame{} : kEstimatedFrame;
  const SDL_Rect area = UsableArea(0);
  const WindowSize size = asked.value_or(FirstSize(area, frame));
  const SDL_Point place = CentredPlace(area, size.width, size.height, frame);
  SDL_Window* window = SDL_CreateWindow(title, place.x, place.y, size.width, size.height,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  return FirstWindow{window, frameKnown};
}

void FitToFrame(SDL_Window* window, std::optional<WindowSize> asked) {
  if (const std::optional<WindowFrame> frame = AwaitWindowFrame(window)) Place(window, *frame, asked);
}

}  // namespace velmo
