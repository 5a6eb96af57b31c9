// The window and panel frames as the exact boxes they are drawn with; parts off the screen are
// clipped by the drawing operations.
#include "frames.h"

#include "graphics.h"

namespace velmo3 {

using velmo::Wrap16;
namespace {

using velmo::Int16;

// Colour indices of the standard palette.
constexpr Int16 kBlack = 0;
constexpr Int16 kBlue = 1;
constexpr Int16 kLightGrey = 7;
constexpr Int16 kDarkGrey = 8;
constexpr Int16 kBrightWhite = 15;

}  // namespace

void DrawWindow(const Int16& x1, const Int16& y1, const Int16& x2, const Int16& y2) {
  velmo::FillBox(Wrap16(x1 - 2), Wrap16(y1 - 2), Wrap16(x2 + 1), Wrap16(y2 + 1), kLightGrey);
  velmo::DrawBox(Wrap16(x1 - 1), Wrap16(y1 - 1), Wrap16(x2 + 1), Wrap16(y2 + 1), kBrightWhite);
  velmo::DrawBox(x1, y2, x2, y2, kDarkGrey);
  velmo::DrawBox(x2, y1, x2, y2, kDarkGrey);
  velmo::DrawBox(Wrap16(x1 - 1), Wrap16(y2 + 1), Wrap16(x2 + 1), Wrap16(y2 + 1), kBlack);
  velmo::DrawBox(Wrap16(x2 + 1), Wrap16(y2 + 1), Wrap16(x2 + 1), Wrap16(y1 - 1), kBlack);
  velmo::FillBox(Wrap16(x1 + 1), Wrap16(y1 + 1), Wrap16(x2 - 2), Wrap16(y1 + 18), kBlue);
}

void DrawPanel(const Int16& x1, const Int16& y1, const Int16& x2, const Int16& y2) {
  velmo::FillBox(Wrap16(x1 - 1), Wrap16(y1 - 1), Wrap16(x2 + 1), Wrap16(y2 + 1), kLightGrey);
  velmo::DrawBox(x1, y1, x2, y2, kBlack);
  velmo::DrawBox(x1, y2, x2, y2, kBrightWhite);
  velmo::DrawBox(x2, y1, x2, y2, kBrightWhite);
}

}  // namespace velmo3
