// velmo2, the wave banner: "Velmo 1999" printed once in 640x350 with the display's 8x14 font, read
// back into a bitmap, then redrawn pixel by pixel riding a sine wave across the screen, each frame
// drawn on hidden page 1 and copied onto the shown page 0, until any key.
#include "velmo2.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "graphics.h"
#include "screen.h"

namespace {

using velmo::Int16;

// One routine, top to bottom. The bitmap is a vector so that a failed allocation throws
// std::bad_alloc, which the program's entry turns into the "Out of memory" error ending.
}  // namespace

void velmo2::MainRoutine() {
  velmo::ClearScreen();
  velmo::SetScreenMode(9);
  const double pi = 4.0 * std::atan(1.0);
  const std::string bannerText = "Velmo 1999";
  const Int16 bannerWidth = 8 * static_cast<Int16>(bannerText.size());

  // bitmap[c][r]: columns 0..bannerWidth, rows 0..16, all 0 until captured.
  std::vector<std::array<Int16, 17>> bitmap(static_cast<std::size_t>(bannerWidth) + 1);
  velmo::PrintText(bannerText);
  // The window 1..W by 1..16: the text's left column and top row are left out, and column W and
  // rows 14..16 lie past the text and read colour 0.
  for (Int16 r = 1; r <= 16; ++r) {
    for (Int16 c = 1; c <= bannerWidth; ++c) {
      bitmap[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = velmo::ReadPixel(c, r);
    }
  }
  velmo::ClearScreen();

  Int16 offset = -bannerWidth;
  const Int16 speed = 50;
  const Int16 amplitude = 50;
  for (;;) {
    velmo::SelectPages(1, 0);
    velmo::ClearScreen();
    if (offset > 640) offset = -bannerWidth;
    offset = offset + speed;
    for (Int16 r = 1; r <= 16; ++r) {
      const Int16 lastX = offset + bannerWidth;
      for (Int16 x = offset; x <= lastX; ++x) {
        // The screen column taken as degrees; x * pi is formed before the division by 180.
        const Int16 wave = velmo::ToInt16(std::sin(x * pi / 180.0) * amplitude + 270.0);
        const Int16 y = wave + r - 100;
        velmo::FillBox(x, y, x, y, bitmap[static_cast<std::size_t>(x - offset)][static_cast<std::size_t>(r)]);
      }
    }
    velmo::SelectPages(0, 0);
    velmo::CopyPage(1, 0);
    if (!velmo::PollKey().empty()) break;
  }
  velmo::SetScreenMode(12);
  velmo::EndProgram();
}
