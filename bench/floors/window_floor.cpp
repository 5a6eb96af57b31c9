// The floor of a window program: the least that shows a 640x480 picture of 16 colours in an SDL2
// window through the same surface path. It paints the rows that change into the window's
// surface, scaled there straight from the colour indices, presents only them, and reads events
// once a frame; it ends on a key, a close or SIGTERM.
// - `velmo-window-floor WIDTH HEIGHT ROWS`: a window of that size, ROWS rows changed and
//   presented 70 times a second.
// - `velmo-window-floor --replay TRACE`: the presents a program made (a trace written by the
//   present probe), replayed at the same times from the first one on, with the same window size
//   and the same rectangles, each woken for by one sleep; it ends after the last.
#include <SDL.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
volatile sig_atomic_t ended = 0;

void OnTerm(int) { ended = 1; }

// The VGA's 16 default colours as 0xRRGGBB.
constexpr std::array<std::uint32_t, 16> kColours{0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct Present {
  long long timeNs = 0;
  std::vector<SDL_Rect> rects;  // none: the whole surface
};

struct Trace {
  int width = 0;
  int height = 0;
  std::vector<Present> presents;
};

Trace ReadTrace(const char* path) {
  Trace trace;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    std::istringstream fields(line);
    Present present;
    int count = 0;
    if (!(fields >> present.timeNs >> trace.width >> trace.height >> count)) break;
    present.rects.resize(static_cast<std::size_t>(std::max(count, 0)));
    for (SDL_Rect& rect : present.rects) fields >> rect.x >> rect.y >> rect.w >> rect.h;
    trace.presents.push_back(std::move(present));
  }
  return trace;
}

// The picture's 4:3 place in the window, each output pixel taking its nearest source pixel.
class Scaling {
 public:
  Scaling(SDL_Surface* surface, const std::array<std::uint32_t, 16>& mapped) : surface_(surface), mapped_(mapped) {
    const bool wide = surface->w * 3 > surface->h * 4;
    area_.w = wide ? surface->h * 4 / 3 : surface->w;
    area_.h = wide ? surface->h : surface->w * 3 / 4;
    area_.x = (surface->w - area_.w) / 2;
    area_.y = (surface->h - area_.h) / 2;
    for (int x = 0; x < area_.w; ++x) columns_.push_back(x * kWidth / area_.w);
  }
  [[nodiscard]] const SDL_Rect& Area() const { return area_; }
  [[nodiscard]] int SourceRow(int y) const { return (y - area_.y) * kHeight / area_.h; }

  // The part of `rect` inside the picture's place, from `picture`; an output row that shows the
  // same source row as the one above is copied from it.
  void Paint(const std::vector<std::uint8_t>& picture, SDL_Rect rect) const {
    SDL_Rect part{};
    if (SDL_IntersectRect(&rect, &area_, &part) == SDL_FALSE) return;
    const auto bytes = static_cast<std::size_t>(part.w) * 4;
    int lastSource = -1;
    for (int y = part.y; y < part.y + part.h; ++y) {
      auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface_->pixels) +
                                                   static_cast<std::ptrdiff_t>(y) * surface_->pitch) + part.x;
      const int source = SourceRow(y);
      if (source == lastSource) {
        std::memcpy(out, reinterpret_cast<std::uint8_t*>(out) - surface_->pitch, bytes);
        continue;
      }
      lastSource = source;
      const std::uint8_t* row = picture.data() + static_cast<std::size_t>(source) * kWidth;
      for (int x = 0; x < part.w; ++x) out[x] = mapped_[row[columns_[static_cast<std::size_t>(part.x - area_.x + x)]] & 15];
    }
  }

 private:
  SDL_Surface* surface_;
  const std::array<std::uint32_t, 16>& mapped_;
  SDL_Rect area_{};
  std::vector<int> columns_;
};

// The source rows under `rect` take new colours, as a program's drawing gives them.
void Change(std::vector<std::uint8_t>& picture, const Scaling& scaling, const SDL_Rect& rect, int frame) {
  const int first = std::max(0, scaling.SourceRow(std::max(rect.y, scaling.Area().y)));
  const int end = std::min(kHeight, scaling.SourceRow(std::min(rect.y + rect.h, scaling.Area().y + scaling.Area().h) - 1) + 1);
  for (int y = first; y < end; ++y) {
    std::memset(picture.data() + static_cast<std::size_t>(y) * kWidth, frame & 15, kWidth);
  }
}

bool ReadEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_KEYDOWN || event.type == SDL_QUIT) ended = 1;
  }
  return ended == 0;
}

void SleepUntil(long long monotonicNs) {
  const struct timespec due {static_cast<time_t>(monotonicNs / 1000000000LL), static_cast<long>(monotonicNs % 1000000000LL)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0 && ended == 0) {
  }
}

long long MonotonicNs() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Window {
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;
  std::array<std::uint32_t, 16> mapped{};
};

// The window's own surface, in shared memory with the X server: no OpenGL tried behind it.
bool Open(int width, int height, Window& opened) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  opened.window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
  opened.surface = opened.window != nullptr ? SDL_GetWindowSurface(opened.window) : nullptr;
  if (opened.surface == nullptr || opened.surface->format->BytesPerPixel != 4) return false;
  for (std::size_t i = 0; i < opened.mapped.size(); ++i) {
    opened.mapped[i] = SDL_MapRGB(opened.surface->format, kColours[i] >> 16, (kColours[i] >> 8) & 0xFF, kColours[i] & 0xFF);
  }
  return true;
}

void PresentEverything(const Window& window, const Scaling& scaling, const std::vector<std::uint8_t>& picture) {
  SDL_FillRect(window.surface, nullptr, window.mapped[0]);
  scaling.Paint(picture, scaling.Area());
  SDL_UpdateWindowSurface(window.window);
}

int Replay(const char* path) {
  const Trace trace = ReadTrace(path);
  Window window;
  if (trace.presents.empty() || !Open(trace.width, trace.height, window)) return 1;
  const Scaling scaling(window.surface, window.mapped);
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(kWidth * kHeight), 1);
  const long long start = MonotonicNs() - trace.presents.front().timeNs;
  for (std::size_t frame = 0; frame < trace.presents.size() && ended == 0; ++frame) {
    const Present& present = trace.presents[frame];
    if (frame > 0) SleepUntil(start + present.timeNs);
    if (!ReadEvents()) break;
    if (present.rects.empty()) {
      PresentEverything(window, scaling, picture);
      continue;
    }
    for (const SDL_Rect& rect : present.rects) {
      Change(picture, scaling, rect, static_cast<int>(frame));
      scaling.Paint(picture, rect);
    }
    SDL_UpdateWindowSurfaceRects(window.window, present.rects.data(), static_cast<int>(present.rects.size()));
  }
  SDL_DestroyWindow(window.window);
  SDL_Quit();
  return 0;
}

int Steady(int width, int height, int changedRows) {
  Window window;
  if (!Open(width, height, window)) return 1;
  const Scaling scaling(window.surface, window.mapped);
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(kWidth * kHeight), 1);
  PresentEverything(window, scaling, picture);
  const SDL_Rect& area = scaling.Area();
  const int rowHeight = area.h / kHeight;
  long long next = MonotonicNs();
  for (int frame = 0; ReadEvents(); ++frame) {
    const int first = (frame * changedRows) % kHeight;
    const SDL_Rect rect{area.x, area.y + first * area.h / kHeight, area.w, std::max(1, changedRows * rowHeight)};
    Change(picture, scaling, rect, frame);
    scaling.Paint(picture, rect);
    SDL_UpdateWindowSurfaceRects(window.window, &rect, 1);
    next += 1000000000LL / 70;
    SleepUntil(next);
  }
  SDL_DestroyWindow(window.window);
  SDL_Quit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGTERM, OnTerm);
  if (argc > 2 && std::string(argv[1]) == "--replay") return Replay(argv[2]);
  const int width = argc > 1 ? std::atoi(argv[1]) : kWidth;
  const int height = argc > 2 ? std::atoi(argv[2]) : kHeight;
  const int changedRows = argc > 3 ? std::atoi(argv[3]) : 16;
  return Steady(width, height, changedRows);
}
