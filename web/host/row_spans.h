// Fitting a frame's runs of changed rows into the few slots the bridge has for them.
#pragma once

#include <cstddef>
#include <vector>

#include "display/visible_picture.h"

namespace velmo {

// `spans` (ascending, apart) cut to at most `most` by joining neighbours across their smallest
// gaps, so that the fewest unchanged rows are painted again.
std::vector<RowSpan> FitRowSpans(std::vector<RowSpan> spans, std::size_t most);

}  // namespace velmo
