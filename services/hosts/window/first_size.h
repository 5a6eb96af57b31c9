// The window's first size: the largest 4:3 window that, frame included, fits the usable area
// (less panels and docks) of the screen it opens on; a whole multiple of 640x480 where one is
// within a tenth of that, so the picture's pixels are all alike, else that largest size, which
// the sharp scaling shows as well. Never larger than kLargestFirstSize, whatever the screen.
#pragma once

#include <SDL.h>

#include <optional>

namespace velmo {

// What a window manager puts around the window, in pixels.
struct WindowFrame {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  friend bool operator==(const WindowFrame&, const WindowFrame&) = default;
};

// Before a window manager says: a generous title bar and border, so that the window fits with
// any common one (their title bars are 20 to 40 pixels, their borders up to 5).
inline constexpr WindowFrame kEstimatedFrame{48, 8, 8, 8};

// The size of a window's inside.
struct WindowSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The largest first size: 6 x 640x480. It bounds the window's memory (its 32-bit surface at most
// 44 MB) and the work of a whole frame (11 million output pixels), on a screen of any size.
inline constexpr WindowSize kLargestFirstSize{3840, 2880};

// The first size for `area` and `frame`, as above; at least 640x480 (below it whole rows and
// columns of the picture would be lost), its width a multiple of 4 so that it is exactly 4:3.
WindowSize FirstSize(const SDL_Rect& area, const WindowFrame& frame);

// The place of a window of `width` x `height` inside `frame` whose frame is centred in `area`
// (its top left corner kept inside the area when the window is larger).
SDL_Point CentredPlace(const SDL_Rect& area, int width, int height, const WindowFrame& frame);

// The window's frame as its window manager reports it, waiting a little for the report after the
// window is shown; none around it without a window manager. Nullopt when it cannot be known
// (a display server SDL cannot ask, or a window manager that does not say).
std::optional<WindowFrame> AwaitWindowFrame(SDL_Window* window);

// A window just opened, and whether its size is settled.
struct FirstWindow {
  SDL_Window* window = nullptr;  // nullptr (SDL_GetError says why) when none could be opened
  bool settled = false;          // the frame was known (none: no window manager)
};

// Opens a resizable window titled `title`, hidden, at its first size (or at `asked`, as a user
// set it), centred on the first screen's usable area: with no frame where no window manager
// runs, else with the estimated one.
FirstWindow OpenAtFirstSize(const char* title, std::optional<WindowSize> asked = std::nullopt);

// For a window opened with the estimated frame, once shown: the size (`asked`, or the first
// size for its real frame) and place on the screen it is on, as soon as the window manager has
// framed it, unless it has that size and lies on the screen already.
void FitToFrame(SDL_Window* window, std::optional<WindowSize> asked = std::nullopt);

}  // namespace velmo
