// Lines, boxes, circles, pixel reads and page operations on the active page.
#include "graphics.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "machine/machine.h"
#include "machine/operation_costs.h"
#include "argument_checks.h"
#include "operation_entry.h"
#include "screen.h"

namespace velmo {
namespace {

// Walks the line from (x1, y1) to (x2, y2) with Bresenham's steps, calling plot(x, y, k).
template <typename Plot>
void WalkLine(int x1, int y1, int x2, int y2, Plot plot) {
  const int dx = std::abs(x2 - x1);
  const int dy = std::abs(y2 - y1);
  const int stepX = x1 < x2 ? 1 : -1;
  const int stepY = y1 < y2 ? 1 : -1;
  int error = dx - dy;
  for (int k = 0;; ++k) {
    plot(x1, y1, k);
    if (x1 == x2 && y1 == y2) return;
    const int doubled = 2 * error;
    if (doubled > -dy) {
      error -= dy;
      x1 += stepX;
    }
    if (doubled < dx) {
      error += dx;
      y1 += stepY;
    }
  }
}

Machine& GraphicsMachine(Int16 colour) {
  Machine& machine = BeginOperation();
  RequireGraphicsMode(machine.display);
  RequireColour(colour);
  return machine;
}

bool OnScreen(const ModeInfo& mode, int x, int y) { return x >= 0 && y >= 0 && x < mode.width && y < mode.height; }

// What filling the rectangle (left <= right, top <= bottom) costs: only its part on the screen is
// written, row by row.
EmulatedDuration FillCost(const ModeInfo& mode, int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, mode.width - 1);
  bottom = std::min(bottom, mode.height - 1);
  if (left > right || top > bottom) return EmulatedDuration{0};
  const long rows = bottom - top + 1;
  return rows * kOperationCosts.fillRow + rows * (right - left + 1) * kOperationCosts.fillPixel;
}

// The pixels k of an axis-aligned walk (position start + step * k, k from 0 to length - 1) that
// lie within 0..size - 1; empty when first > last.
struct PatternSpan {
  int first = 0;
  int last = -1;
};

PatternSpan VisibleSpan(int start, int step, int length, int size) {
  if (step > 0) return {std::max(0, -start), std::min(length - 1, size - 1 - start)};
  return {std::max(0, start - (size - 1)), std::min(length - 1, start)};
}

// A one-pixel FillBox on the screen: the call and a span of one row of one pixel.
const EmulatedDuration kOnePixelFillCost = kOperationCosts.drawCall + kOperationCosts.fillRow + kOperationCosts.fillPixel;

// FillBox of more than one pixel. Kept out of FillBox so that its one-pixel path saves and
// restores only the registers it needs.
[[gnu::noinline]] void FillRectangle(Int16 x1, Int16 y1, Int16 x2, Int16 y2, Int16 colour) {
  Machine& machine = GraphicsMachine(colour);
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  machine.clock.Charge(kOperationCosts.drawCall + FillCost(machine.display.Mode(), left, top, right, bottom));
  machine.display.FillRect(left, top, right, bottom, static_cast<std::uint8_t>(colour));
}

void RequirePage(const Display& display, Int16 page) {
  Require(page >= 0 && page < display.Mode().pageCount);
}

// Pixel rows count as square in 640x480; in 640x350 a circle is squeezed to look round on a 4:3
// monitor (350 rows where square pixels would need 480).
int VerticalOffset(const Display& display, int offset) {
  if (display.Mode().height == 480) return offset;
  return static_cast<int>(RoundHalfEven(offset * (display.Mode().height * 4.0) / (display.Mode().width * 3.0)));
}

}  // namespace

void DrawStyledLine(Int16 x1, Int16 y1, Int16 x2, Int16 y2, Int16 colour, Int16 pattern) {
  Machine& machine = GraphicsMachine(colour);
  Display& display = machine.display;
  const auto bits = static_cast<std::uint16_t>(pattern);
  const auto paint = static_cast<std::uint8_t>(colour);
  const bool vertical = x1 == x2;
  int fromX = x1, fromY = y1, toX = x2, toY = y2;
  if (!vertical && x2 < x1) {
    std::swap(fromX, toX);
    std::swap(fromY, toY);
  }
  long pixelsOnScreen = 0;
  const auto plot = [&](int x, int y, int k) {
    if (bits & (0x8000U >> (k % 16))) display.PlotPixel(x, y, paint);
  };
  if (vertical || fromY == toY) {
    // Along one axis the part on the screen is worked out, not walked: a line may be 65536
    // pixels long and lie almost wholly off the screen.
    const ModeInfo& mode = display.Mode();
    const bool onScreenAcross = vertical ? (fromX >= 0 && fromX < mode.width) : (fromY >= 0 && fromY < mode.height);
    const int start = vertical ? fromY : fromX;
    const int step = vertical && toY < fromY ? -1 : 1;
    const int length = std::abs(vertical ? toY - fromY : toX - fromX) + 1;
    const PatternSpan span = VisibleSpan(start, step, length, vertical ? mode.height : mode.width);
    for (int k = span.first; onScreenAcross && k <= span.last; ++k) {
      ++pixelsOnScreen;
      const int along = start + step * k;
      vertical ? plot(fromX, along, k) : plot(along, fromY, k);
    }
  } else {
    WalkLine(fromX, fromY, toX, toY, [&](int x, int y, int k) {
      if (OnScreen(display.Mode(), x, y)) ++pixelsOnScreen;
      plot(x, y, k);
    });
  }
  machine.clock.Charge(kOperationCosts.drawCall + pixelsOnScreen * kOperationCosts.linePixel);
}

void DrawBox(Int16 x1, Int16 y1, Int16 x2, Int16 y2, Int16 colour) {
  Machine& machine = GraphicsMachine(colour);
  Display& display = machine.display;
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  const ModeInfo& mode = display.Mode();
  machine.clock.Charge(kOperationCosts.drawCall + FillCost(mode, left, top, right, top) +
                       FillCost(mode, left, bottom, right, bottom) + FillCost(mode, left, top, left, bottom) +
                       FillCost(mode, right, top, right, bottom));
  const auto paint = static_cast<std::uint8_t>(colour);
  display.FillRect(left, top, right, top, paint);
  display.FillRect(left, bottom, right, bottom, paint);
  display.FillRect(left, top, left, bottom, paint);
  display.FillRect(right, top, right, bottom, paint);
}

void FillBox(Int16 x1, Int16 y1, Int16 x2, Int16 y2, Int16 colour) {
  if (x1 != x2 || y1 != y2) {
    FillRectangle(x1, y1, x2, y2, colour);
    return;
  }
  // One pixel, as velmo2 draws its banner, 1296 a frame: a store and a charge, nothing more.
  Machine& machine = GraphicsMachine(colour);
  const bool onScreen = machine.display.PlotPixel(x1, y1, static_cast<std::uint8_t>(colour));
  machine.clock.Charge(onScreen ? kOnePixelFillCost : kOperationCosts.drawCall);
}

void DrawCircle(Single centreX, Single centreY, Single radius, Int16 colour) {
  Machine& machine = GraphicsMachine(colour);
  Display& display = machine.display;
  Require(!(radius < 0.0F));
  const int r = SingleToInt16(radius);
  const int cx = SingleToInt16(centreX);
  const int cy = SingleToInt16(centreY);
  const auto paint = static_cast<std::uint8_t>(colour);
  const auto plotEight = [&](int a, int b) {
    const int va = VerticalOffset(display, a);
    const int vb = VerticalOffset(display, b);
    const PixelPoint points[8] = {{cx + a, cy + vb}, {cx - a, cy + vb}, {cx + a, cy - vb}, {cx - a, cy - vb},
                                  {cx + b, cy + va}, {cx - b, cy + va}, {cx + b, cy - va}, {cx - b, cy - va}};
    display.PlotPixels(points, paint);
  };
  // Midpoint circle: one octant from (r, 0) to the diagonal, mirrored eight ways.
  int x = r;
  int y = 0;
  int error = 1 - r;
  long points = 0;
  while (x >= y) {
    plotEight(x, y);
    points += 8;
    ++y;
    if (error < 0) {
      error += 2 * y + 1;
    } else {
      --x;
      error += 2 * (y - x) + 1;
    }
  }
  machine.clock.Charge(kOperationCosts.circleCall + points * kOperationCosts.circlePoint);
}

Int16 ReadPixel(Int16 x, Int16 y) {
  Machine& machine = BeginOperation();
  RequireGraphicsMode(machine.display);
  machine.clock.Charge(kOperationCosts.drawCall + kOperationCosts.pixelRead);
  return static_cast<Int16>(machine.display.PixelAt(x, y));
}

void SelectPages(Int16 activePage, Int16 visiblePage) {
  SetScreenMode(static_cast<Int16>(CurrentMachine().display.Mode().number), activePage, visiblePage);
}

void CopyPage(Int16 sourcePage, Int16 destinationPage) {
  Machine& machine = BeginOperation();
  Display& display = machine.display;
  RequirePage(display, sourcePage);
  RequirePage(display, destinationPage);
  if (sourcePage == destinationPage) {
    machine.clock.Charge(kOperationCosts.stateCall);
    return;
  }
  machine.clock.Charge(PageCopyCost(display.Mode()));
  display.CopyPage(sourcePage, destinationPage);
}

}  // namespace velmo
