// Joining runs of changed rows across their smallest gaps.
#include "row_spans.h"

namespace velmo {

std::vector<RowSpan> FitRowSpans(std::vector<RowSpan> spans, std::size_t most) {
  // With no slots, the loop below would get down to one span and read a neighbour that does not
  // exist.
  if (most == 0) return {};
  while (spans.size() > most) {
    const auto gap = [&](std::size_t i) { return spans[i + 1].first - spans[i].end; };
    std::size_t narrowest = 0;
    for (std::size_t i = 1; i + 1 < spans.size(); ++i) {
      // On equal gaps the earliest wins. With most 2, rows 0-2, 3-5 and 10-12 have gaps 1 and 5
      // and become 0-5 and 10-12.
      if (gap(i) < gap(narrowest)) narrowest = i;
    }
    spans[narrowest].end = spans[narrowest + 1].end;
    spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(narrowest) + 1);
  }
  return spans;
}

}  // namespace velmo
