// The floor of a window program: the least that shows a 640x480 picture of 16 colours in an SDL2
// window at the same size through the same surface path. It opens the window, paints the rows
// that change into the window's surface, scaled there straight from the colour indices, and
// presents them 70 times a second at most, reading events once a frame; it ends on a key, a
// close or SIGTERM. Arguments: the window's width and height, and how many rows change a frame.
#include <SDL.h>
#include <signal.h>

#include <array>
#include <cstdint>
#include <cstdlib>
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

// Rows [first, first + count) of `picture` into the surface, each pixel repeated `scale` times.
void PaintRows(const std::vector<std::uint8_t>& picture, int first, int count, SDL_Surface* surface, int scale,
               const std::array<std::uint32_t, 16>& mapped) {
  for (int y = first; y < first + count && y < kHeight; ++y) {
    auto* line = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y * scale) * surface->pitch;
    auto* out = reinterpret_cast<std::uint32_t*>(line);
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t colour = mapped[picture[static_cast<std::size_t>(y * kWidth + x)] & 15];
      for (int i = 0; i < scale; ++i) *out++ = colour;
    }
    for (int i = 1; i < scale; ++i) SDL_memcpy(line + static_cast<std::ptrdiff_t>(i) * surface->pitch, line, static_cast<std::size_t>(kWidth * scale * 4));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int width = argc > 1 ? std::atoi(argv[1]) : kWidth;
  const int height = argc > 2 ? std::atoi(argv[2]) : kHeight;
  const int changedRows = argc > 3 ? std::atoi(argv[3]) : 16;
  signal(SIGTERM, OnTerm);
  // The window's own surface, in shared memory with the X server: no OpenGL tried behind it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
  SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return 1;
  std::array<std::uint32_t, 16> mapped{};
  for (std::size_t i = 0; i < mapped.size(); ++i) {
    mapped[i] = SDL_MapRGB(surface->format, kColours[i] >> 16, (kColours[i] >> 8) & 0xFF, kColours[i] & 0xFF);
  }
  const int scale = std::max(1, std::min(width / kWidth, height / kHeight));
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(kWidth * kHeight), 1);
  PaintRows(picture, 0, kHeight, surface, scale, mapped);
  SDL_UpdateWindowSurface(window);
  Uint64 next = SDL_GetPerformanceCounter();
  const Uint64 interval = SDL_GetPerformanceFrequency() / 70;
  for (int frame = 0; !ended; ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      if (event.type == SDL_KEYDOWN || event.type == SDL_QUIT) ended = 1;
    }
    const int first = (frame * changedRows) % kHeight;
    for (int y = first; y < first + changedRows && y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) picture[static_cast<std::size_t>(y * kWidth + x)] = static_cast<std::uint8_t>(frame + x / 40);
    }
    PaintRows(picture, first, changedRows, surface, scale, mapped);
    const SDL_Rect rect{0, first * scale, kWidth * scale, changedRows * scale};
    SDL_UpdateWindowSurfaceRects(window, &rect, 1);
    next += interval;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (next > now) SDL_Delay(static_cast<Uint32>((next - now) * 1000 / SDL_GetPerformanceFrequency()));
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
