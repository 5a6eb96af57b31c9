// velmo3's three-dimensional frames: a raised window with a blue title bar and a sunken panel,
// each a fixed sequence of boxes around the rectangle (x1, y1)-(x2, y2), x1 < x2 and y1 < y2.
#pragma once

#include "basic_types.h"

namespace velmo3 {

// Light grey surface from (x1 - 2, y1 - 2) to (x2 + 1, y2 + 1); a white edge one pixel outside
// the rectangle at the top and left, black at the bottom and right; dark grey on row y2 and
// column x2; the title bar blue from (x1 + 1, y1 + 1) to (x2 - 2, y1 + 18).
void DrawWindow(const velmo::Int16& x1, const velmo::Int16& y1, const velmo::Int16& x2, const velmo::Int16& y2);

// Light grey from (x1 - 1, y1 - 1) to (x2 + 1, y2 + 1); the outline black at the top and left,
// white at the bottom and right, the white covering the corners (x1, y2) and (x2, y1).
void DrawPanel(const velmo::Int16& x1, const velmo::Int16& y1, const velmo::Int16& x2, const velmo::Int16& y2);

}  // namespace velmo3
