// The visible page's picture kept up to date from the display's row versions, so that looking at
// the page at every keyboard read costs only the rows that changed.
#pragma once

#include <cstdint>

#include "display/page_image.h"

namespace velmo {

class Display;
struct ModeInfo;

class PageTracker {
 public:
  // Brings the picture up to date with the visible page; true when anything was redrawn.
  bool Update(const Display& display);
  [[nodiscard]] const IndexedImage& Picture() const { return picture_; }

 private:
  IndexedImage picture_;
  const ModeInfo* mode_ = nullptr;
  int page_ = -1;
  std::uint64_t version_ = 0;  // the visible page's version when last redrawn
};

}  // namespace velmo
