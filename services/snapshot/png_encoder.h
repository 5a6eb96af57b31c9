// The PNG encoder behind indexed snapshots: one seam, so that a build without libpng (the browser)
// links a replacement that refuses PNG snapshots.
#pragma once

#include <array>
#include <cstdio>

#include "display/page_image.h"
#include "display/palette.h"

namespace velmo {

// Writes `image` to `file` as an 8-bit indexed PNG with `palette`; false when encoding fails,
// with errno the failed write's; std::bad_alloc when memory runs out.
bool EncodeIndexedPng(std::FILE* file, const IndexedImage& image, const std::array<Rgb, 16>& palette);

}  // namespace velmo
