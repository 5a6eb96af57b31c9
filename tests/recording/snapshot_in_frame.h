// Whether a recording's frame shows what a snapshot holds. A text-mode snapshot draws the page's
// 8-dot cells (640x400), the recording the monitor's 9-dot ones (720 columns, kept whole): the
// snapshot's columns are compared with the first eight of each recorded cell, on every frame row,
// and the ninth with the background when the test knows it.
#pragma once

#include <cstddef>
#include <string>

#include "display/page_image.h"
#include "recording/frame_canvas.h"

namespace velmo::testing {

// "" when `frame` shows `snapshot`, else where it first differs. `ninthDots` >= 0: a text screen
// of that background throughout, without line-drawing characters, whose ninth dots are all it.
inline std::string SnapshotMismatch(const IndexedImage& frame, const IndexedImage& snapshot, int ninthDots = -1) {
  if (snapshot.width != 640 || snapshot.height != 400) {
    const IndexedImage expected = StretchToFrame(snapshot);
    return frame.pixels == expected.pixels ? "" : "the frame differs from the stretched snapshot";
  }
  for (int y = 0; y < frame.height; ++y) {
    // 540 frame rows show the 400 in order; the frame row's centre lies in its source row.
    const int sourceRow = (2 * y + 1) * 400 / (2 * frame.height);
    for (int x = 0; x < frame.width; ++x) {
      const std::uint8_t shown = frame.pixels[static_cast<std::size_t>(y * frame.width + x)];
      const std::string where = "frame (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      if (x % 9 == 8) {
        if (ninthDots >= 0 && shown != ninthDots) return where + ": a ninth dot not of the background";
        continue;
      }
      const int sourceColumn = x / 9 * 8 + x % 9;
      const std::uint8_t held = snapshot.pixels[static_cast<std::size_t>(sourceRow * 640 + sourceColumn)];
      if (shown != held) return where + " differs";
    }
  }
  return "";
}

}  // namespace velmo::testing
