// Finding a frame's changed rectangles and joining them across their smallest gaps.
#include "row_spans.h"

#include <algorithm>
#include <cstring>

namespace velmo {
namespace {

// The columns [left, right) where two rows differ; left == right when they are the same. Eight
// bytes at a time: a frame compares every row the display model marked.
struct Columns {
  int left = 0;
  int right = 0;
};

bool SameEight(const std::uint8_t* shown, const std::uint8_t* now) {
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  std::memcpy(&a, shown, 8);
  std::memcpy(&b, now, 8);
  return a == b;
}

// From both ends eight bytes at a time, then byte by byte to the first difference.
Columns DifferingColumns(const std::uint8_t* shown, const std::uint8_t* now, int width) {
  const auto size = static_cast<std::size_t>(width);
  std::size_t left = 0;
  while (left + 8 <= size && SameEight(shown + left, now + left)) left += 8;
  while (left < size && shown[left] == now[left]) ++left;
  if (left == size) return {width, width};
  std::size_t right = size;
  while (right >= left + 8 && SameEight(shown + right - 8, now + right - 8)) right -= 8;
  while (shown[right - 1] == now[right - 1]) --right;
  return {static_cast<int>(left), static_cast<int>(right)};
}

}  // namespace

std::vector<ChangedArea> FindChangedAreas(const std::uint8_t* shown, const std::uint8_t* now, int width,
                                          const std::vector<RowSpan>& spans) {
  std::vector<ChangedArea> areas;
  for (const RowSpan& span : spans) {
    for (int row = span.first; row < span.end; ++row) {
      const std::size_t offset = static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
      const Columns columns = DifferingColumns(shown + offset, now + offset, width);
      if (columns.left == columns.right) continue;
      if (!areas.empty() && areas.back().end == row) {
        ChangedArea& run = areas.back();
        run.end = row + 1;
        run.left = std::min(run.left, columns.left);
        run.right = std::max(run.right, columns.right);
      } else {
        areas.push_back({row, row + 1, columns.left, columns.right});
      }
    }
  }
  return areas;
}

std::vector<ChangedArea> FitChangedAreas(std::vector<ChangedArea> areas, std::size_t most) {
  if (most == 0) return {};
  while (areas.size() > most) {
    const auto gap = [&](std::size_t i) { return areas[i + 1].first - areas[i].end; };
    std::size_t narrowest = 0;
    for (std::size_t i = 1; i + 1 < areas.size(); ++i) {
      if (gap(i) < gap(narrowest)) narrowest = i;
    }
    ChangedArea& joined = areas[narrowest];
    const ChangedArea& next = areas[narrowest + 1];
    joined.end = next.end;
    joined.left = std::min(joined.left, next.left);
    joined.right = std::max(joined.right, next.right);
    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(narrowest) + 1);
  }
  return areas;
}

}  // namespace velmo
