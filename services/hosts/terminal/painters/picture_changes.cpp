// Changed regions found on the picture's own pixels: each changed picture row once, its screen
// rows and columns following from the fit.
#include "hosts/terminal/painters/picture_changes.h"

#include <algorithm>

namespace velmo {
namespace {

struct RowChange {
  int first = -1;  // the first and last changed picture columns, -1: none
  int last = -1;
};

// Both buffers must hold at least width * height indices, as neither size is checked here.
std::vector<RowChange> RowChanges(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& now, int width,
                                  int height) {
  std::vector<RowChange> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* a = before.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    const std::uint8_t* b = now.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    int first = 0;
    while (first < width && a[first] == b[first]) ++first;
    if (first == width) continue;
    // Needs no lower bound: the row is known to differ at `first`, so the scan stops there at the
    // latest.
    int last = width - 1;
    while (a[last] == b[last]) --last;
    rows[static_cast<std::size_t>(y)] = RowChange{first, last};
  }
  return rows;
}

}  // namespace

std::vector<PixelBox> ChangedRegions(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& now,
                                     int width, int height, const ScaledPicture& fit, bool cellAligned) {
  std::vector<PixelBox> regions;
  // A cell height of 0 would keep the loop below from advancing, and the alignment would divide by
  // zero.
  if (fit.cellWidth <= 0 || fit.cellHeight <= 0 || fit.scaleX <= 0) return regions;
  const std::vector<RowChange> rows = RowChanges(before, now, width, height);
  bool open = false;  // the last region reaches the cell row before
  for (int cellTop = 0; cellTop < fit.height; cellTop += fit.cellHeight) {
    bool changed = false;
    for (int y = cellTop; y < std::min(fit.height, cellTop + fit.cellHeight); ++y) {
      const RowChange& row = rows[static_cast<std::size_t>(PictureRowOf(y, height, fit.height))];
      if (row.first < 0) continue;
      // Columns are scaled to half-open screen bounds: changed columns 3 to 5 at scaleX 2 give
      // left 6 and right 12.
      const int left = row.first * fit.scaleX, right = (row.last + 1) * fit.scaleX;
      if (!open) regions.push_back(PixelBox{left, y, right, y + 1});
      open = changed = true;
      PixelBox& box = regions.back();
      box.left = std::min(box.left, left);
      box.right = std::max(box.right, right);
      box.bottom = y + 1;
    }
    // A cell row without changes ends the region. With 16-pixel cells, changes at screen rows 5
    // and 20 share one region (5 to 21), while 5 and 40 make two.
    open = changed;
  }
  if (cellAligned) {
    for (PixelBox& box : regions) {
      // Rounds down to the cell corner: left 21 with 8-pixel cells becomes 16. Right and bottom
      // stay put, and regions still cannot overlap, because top only moves within its own cell row
      // and the one above is unchanged.
      box.left -= box.left % fit.cellWidth;
      box.top -= box.top % fit.cellHeight;
    }
  }
  return regions;
}

}  // namespace velmo
