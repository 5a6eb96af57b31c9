// Pixel drawing on the active page of graphics modes 9 and 12, in signed 16-bit coordinates.
// Pixels off the screen are skipped without error; corners may come in either order.
#pragma once

#include "basic_types.h"

namespace velmo {

// A straight line, both ends included. Pixel k of the walk obeys bit 15 - (k mod 16) of
// `pattern`: a set bit paints, a clear one leaves the pixel. A vertical line is walked from
// (x1, y1) to (x2, y2), any other from its end with the smaller x. The phase counts pixels off
// the screen too, so a clipped line keeps the pattern of the whole line.
void DrawStyledLine(Int16 x1, Int16 y1, Int16 x2, Int16 y2, Int16 colour, Int16 pattern);
// One-pixel outline of the rectangle; on one row or column it is the line between the corners.
void DrawBox(Int16 x1, Int16 y1, Int16 x2, Int16 y2, Int16 colour);
// Every pixel with x from x1 to x2 and y from y1 to y2.
void FillBox(Int16 x1, Int16 y1, Int16 x2, Int16 y2, Int16 colour);
// Outline only; centre and radius rounded half to even. Negative radius: "Illegal function
// call"; a value beyond 16 bits: "Overflow".
void DrawCircle(Single centreX, Single centreY, Single radius, Int16 colour);
// Colour index 0..15 of the active page, or -1 off the screen.
Int16 ReadPixel(Int16 x, Int16 y);
// Same as SetScreenMode(current mode, active, visible): switches pages, clears nothing.
void SelectPages(Int16 activePage, Int16 visiblePage);
// Replaces the destination page with the whole source page; equal pages do nothing.
void CopyPage(Int16 sourcePage, Int16 destinationPage);

}  // namespace velmo
