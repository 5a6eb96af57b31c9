// The pictures of a recording: every mode stretched to 720x540, the 4:3 shape a monitor gave it
// (the text mode's 720 dots across kept whole), and the part of a frame that differs from the one
// before it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "display/page_image.h"

namespace velmo {

inline constexpr int kFrameWidth = 720;
inline constexpr int kFrameHeight = 540;

// The monitor's picture stretched to kFrameWidth x kFrameHeight, nearest neighbour: the text
// mode's 400 rows and mode 9's 350 fill the monitor's height, and the graphics modes' 640 columns
// its width, just as they did on the CRT. The text mode's 9-dot cells stay 9 columns each; in
// the graphics modes one column in eight (and in mode 12 one row in eight) is shown twice, the
// same one in every 8-dot character.
IndexedImage StretchToFrame(const IndexedImage& page);

struct FrameRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const FrameRect&, const FrameRect&) = default;
};

// A rectangle of a frame to paint over the frame before it. Where `transparent` is set, pixels of
// that index keep what the frame before showed.
struct FramePatch {
  FrameRect rect;
  std::vector<std::uint8_t> pixels;  // rect.width x rect.height colour indices, row after row
  std::optional<std::uint8_t> transparent;
};

// The whole frame, opaque: the first of a recording.
FramePatch WholeFrame(const IndexedImage& frame);

// The smallest rectangle holding every pixel where `next` differs from `previous` (both frames of
// the same size), or nullopt when they are the same. Unchanged pixels inside it become
// transparent when a colour index is free for that and it makes the runs of equal pixels, which
// the GIF compression feeds on, fewer.
std::optional<FramePatch> DiffFrames(const IndexedImage& previous, const IndexedImage& next);

}  // namespace velmo
