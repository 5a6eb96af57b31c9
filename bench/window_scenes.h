// Pictures for the display benchmarks, drawn straight into a Display: the window demo's screen
// (a white window with a blue title bar and a black work area) and one pass of its animation
// (two small circles and three text rows), a full-screen change, and the wave banner's frames.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/modes.h"

namespace velmo::bench {

inline void DrawCircleOutline(Display& display, int centreX, int centreY, int radius, std::uint8_t colour) {
  for (int step = 0; step < 8 * radius; ++step) {
    const double angle = step * 3.14159265358979 / (4.0 * radius);
    display.PlotPixel(centreX + static_cast<int>(std::lround(radius * std::cos(angle))),
                      centreY + static_cast<int>(std::lround(radius * std::sin(angle))), colour);
  }
}

inline void DrawDemoScreen(Display& display) {
  display.SetMode(*FindMode(12));
  display.FillRect(0, 0, 639, 479, 15);
  display.FillRect(1, 1, 638, 1, 15);
  display.FillRect(1, 478, 638, 478, 8);
  display.FillRect(638, 1, 638, 478, 8);
  display.FillRect(4, 4, 635, 21, 1);
  display.FillRect(5, 24, 635, 475, 8);
  display.FillRect(7, 26, 633, 473, 0);
  display.foreground = 15;
  const std::string title = "Press Q to end";
  for (std::size_t i = 0; i < title.size(); ++i) {
    display.PutCharacter(1, static_cast<int>(4 + i), static_cast<std::uint8_t>(title[i]));
  }
}

// Pass `step` of the animation: the clock and counters rewritten, two circles drawn further on.
inline void DemoStep(Display& display, int step) {
  display.foreground = 15;
  const std::string counters[3] = {"12:34:" + std::to_string(10 + step % 50), " " + std::to_string(95 + step % 300),
                                   " " + std::to_string(66 + step % 300)};
  for (int row = 0; row < 3; ++row) {
    for (std::size_t i = 0; i < counters[row].size(); ++i) {
      display.PutCharacter(6 + row, static_cast<int>(9 + i), static_cast<std::uint8_t>(counters[row][i]));
    }
  }
  const auto colour = static_cast<std::uint8_t>(1 + step % 15);
  DrawCircleOutline(display, 66 + step % 300, 260, 10, colour);
  DrawCircleOutline(display, 320, 95 + step % 300, 10, colour);
}

// Every pixel of the page changes.
inline void FullChange(Display& display, int step) {
  const int height = display.Mode().IsGraphics() ? display.Mode().height : 0;
  if (height == 0) {
    for (int row = 1; row <= display.Mode().textRows; ++row) {
      for (int column = 1; column <= 80; ++column) display.PutCharacter(row, column, static_cast<std::uint8_t>('A' + step % 26));
    }
    return;
  }
  display.FillRect(0, 0, 639, height - 1, static_cast<std::uint8_t>(1 + step % 15));
  DrawCircleOutline(display, 320, height / 2, 100, 15);
}

// The wave banner as velmo2 draws it: "Velmo 1999" printed in 640x350 and read back, then each
// frame the hidden page 1 cleared, the banner plotted on its sine wave, and the page copied onto
// the shown page 0.
class WaveBanner {
 public:
  explicit WaveBanner(Display& display) : display_(display) {
    display.SetMode(*FindMode(9));
    const std::string text = "Velmo 1999";
    for (std::size_t i = 0; i < text.size(); ++i) display.PutCharacter(1, 1 + static_cast<int>(i), static_cast<std::uint8_t>(text[i]));
    for (int c = 0; c <= kWidth; ++c) {
      for (int r = 0; r <= 16; ++r) bitmap_[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = static_cast<std::uint8_t>(std::max(display.PixelAt(c, r), 0));
    }
    display.ClearActivePage();
  }

  void Frame() {
    display_.SelectPages(1, 0);
    display_.ClearActivePage();
    if (offset_ > 640) offset_ = -kWidth;
    offset_ += 50;
    for (int r = 1; r <= 16; ++r) {
      for (int x = offset_; x <= offset_ + kWidth; ++x) {
        const int wave = static_cast<int>(std::nearbyint(std::sin(x * 3.14159265358979 / 180.0) * 50 + 270.0));
        display_.PlotPixel(x, wave + r - 100, bitmap_[static_cast<std::size_t>(x - offset_)][static_cast<std::size_t>(r)]);
      }
    }
    display_.SelectPages(0, 0);
    display_.CopyPage(1, 0);
  }

 private:
  static constexpr int kWidth = 80;
  Display& display_;
  std::vector<std::array<std::uint8_t, 17>> bitmap_ = std::vector<std::array<std::uint8_t, 17>>(kWidth + 1);
  int offset_ = -kWidth;
};

}  // namespace velmo::bench
