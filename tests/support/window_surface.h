// What the window tests draw and read back on a window's surface: the text rows that show the
// scaling's sharpness, and one pixel's colour.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "display/display.h"
#include "display/palette.h"

namespace velmo::testing {

// White on blue, no cursor: text row 5 all horizontal lines (0xC4, which join across the ninth
// dots) and text row 10 all left half blocks (0xDD: dots 0-3 lit, 4-8 not).
inline void DrawLineAndHalfBlockRows(Display& display) {
  display.foreground = 15;
  display.background = 1;
  display.ClearActivePage();
  display.cursor.shown = false;
  for (int column = 1; column <= 80; ++column) {
    display.PutCharacter(5, column, 0xC4);
    display.PutCharacter(10, column, 0xDD);
  }
}

// The colour of pixel (x, y) of a surface of 32-bit pixels.
inline Rgb SurfaceColour(const SDL_Surface& surface, int x, int y) {
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(static_cast<const Uint32*>(surface.pixels)[y * (surface.pitch / 4) + x], surface.format, &r, &g, &b);
  return Rgb{r, g, b};
}

}  // namespace velmo::testing
