// The pictures of a recording: every mode stretched to 720x540, the 4:3 shape a monitor gave it
// (the text mode's 720 dots across kept whole), and the part of a frame that differs from the
// picture a viewer shows before it.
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

// A run of frame rows [first, end).
struct FrameRows {
  int first = 0;
  int end = 0;
  [[nodiscard]] bool Empty() const { return first >= end; }
  friend bool operator==(const FrameRows&, const FrameRows&) = default;
};

// The frame rows that show page rows [first, end) of a page `pageHeight` rows tall.
FrameRows FrameRowsOf(int pageHeight, int first, int end);
// Stretches `rows` of the frame from `page` into `frame`, a kFrameWidth x kFrameHeight picture;
// its other rows are left as they are.
void StretchRows(const IndexedImage& page, FrameRows rows, IndexedImage& frame);

struct FrameRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const FrameRect&, const FrameRect&) = default;
};

// A picture of the frame's size made of the rows `over` has in `overRows` and `base`'s elsewhere:
// a frame whose changed rows were stretched apart, looked at without being put together.
struct FrameView {
  explicit FrameView(const IndexedImage& whole) : base(&whole) {}
  FrameView(const IndexedImage& rest, const IndexedImage& changed, FrameRows changedRows)
      : base(&rest), over(&changed), overRows(changedRows) {}
  [[nodiscard]] const std::uint8_t* Row(int y) const;
  [[nodiscard]] int Width() const { return base->width; }

  const IndexedImage* base = nullptr;
  const IndexedImage* over = nullptr;
  FrameRows overRows;
};

// A rectangle of a frame to paint over the picture beneath it, the one a viewer shows before it.
// Where `transparent` is set, pixels of that index keep what the picture beneath showed.
struct FramePatch {
  FrameRect rect;
  std::vector<std::uint8_t> pixels;  // rect.width x rect.height colour indices, row after row
  std::optional<std::uint8_t> transparent;
  int codeSize = 4;  // the bits every pixel fits in: 2 to 4, GIF's minimum code size
};

// The whole frame, opaque: the first of a recording.
FramePatch WholeFrame(const IndexedImage& frame);

// The smallest rectangle holding every pixel of rows [first, end) where `next` differs from
// `beneath`, or nullopt when they are the same there.
std::optional<FrameRect> ChangedRect(const FrameView& beneath, const FrameView& next, FrameRows rows);

// Makes `patch` paint `rect` of `next` over `beneath`, keeping the patch's memory for the next one.
// The unchanged pixels in it become transparent when a colour index is free for that and it makes
// the runs of equal pixels, which the GIF compression feeds on, fewer; the code size is the least
// that holds the pixels then written.
void MakePatch(const FrameView& beneath, const FrameView& next, const FrameRect& rect, FramePatch& patch);

// The patch that turns `previous` into `next` (both frames of the same size) over their smallest
// changed rectangle, or nullopt when they are the same.
std::optional<FramePatch> DiffFrames(const IndexedImage& previous, const IndexedImage& next);

}  // namespace velmo
