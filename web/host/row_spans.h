// What a frame hands the page: the rectangles of rows and columns whose pixels changed since the
// frame before, fitted into the few slots the bridge has for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/visible_picture.h"

namespace velmo {

// Rows [first, end), columns [left, right).
struct ChangedArea {
  int first = 0;
  int end = 0;
  int left = 0;
  int right = 0;
  friend bool operator==(const ChangedArea&, const ChangedArea&) = default;
};

// Of the rows of `spans` (ascending, apart), those whose pixels in `now` differ from `shown` (both
// `width` bytes a row), each run of them with the columns that changed in any of its rows: a
// display model's changed row may hold what it held before.
std::vector<ChangedArea> FindChangedAreas(const std::uint8_t* shown, const std::uint8_t* now, int width,
                                          const std::vector<RowSpan>& spans);

// `areas` (ascending, apart) cut to at most `most` by joining neighbours across their smallest
// row gaps (the joined one spans the columns of both), so that the fewest unchanged rows are
// painted again.
std::vector<ChangedArea> FitChangedAreas(std::vector<ChangedArea> areas, std::size_t most);

}  // namespace velmo
