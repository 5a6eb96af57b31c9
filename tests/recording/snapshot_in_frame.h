// Whether a recording's frame shows what a snapshot holds. A text-mode snapshot draws the page's
// 8-dot cells (640x400), the recording the monitor's 9-dot ones (720 columns, kept whole): the
// snapshot's columns are compared with the first eight of each recorded cell, on every frame row.
#pragma once

#include <cstddef>
#include <string>

#include "display/page_image.h"
#include "recording/frame_canvas.h"

namespace velmo::testing {

// "" when `frame` shows `snapshot`, else where it first differs.
inline std::string SnapshotMismatch(const IndexedImage& frame, const IndexedImage& snapshot) {
  if (snapshot.width != 640 || snapshot.height != 400) {
    const IndexedImage expected = StretchToFrame(snapshot);
    return frame.pixels == expected.pixels ? "" : "the frame differs from the stretched snapshot";
  }
  for (int y = 0; y < frame.height; ++y) {
    // 540 frame rows show the 400 in order; the frame row's centre lies in its source row.
    const int sourceRow = (2 * y + 1) * 400 / (2 * frame.height);
    for (int x = 0; x < frame.width; ++x) {
      if (x % 9 == 8) continue;
      const int sourceColumn = x / 9 * 8 + x % 9;
      const std::uint8_t shown = frame.pixels[static_cast<std::size_t>(y * frame.width + x)];
      const std::uint8_t held = snapshot.pixels[static_cast<std::size_t>(sourceRow * 640 + sourceColumn)];
      if (shown != held) return "frame (" + std::to_string(x) + ", " + std::to_string(y) + ") differs";
    }
  }
  return "";
}

}  // namespace velmo::testing
