// Row by row redrawing of the visible page's picture.
#include "recording/page_tracker.h"

#include <cstddef>
#include <cstring>

#include "display/display.h"

namespace velmo {

bool PageTracker::Update(const Display& display) {
  const DisplayPage& page = display.Visible();
  if (&display.Mode() != mode_ || display.VisiblePage() != page_) {
    picture_ = RenderVisiblePage(display);
    mode_ = &display.Mode();
    page_ = display.VisiblePage();
    version_ = page.version;
    return true;
  }
  if (page.version == version_) return false;
  // Versions count up across the whole display, so a row is newer than the picture exactly when
  // its version is above the page's version at the last redraw.
  const bool graphics = mode_->IsGraphics();
  const auto rowBytes = static_cast<std::size_t>(picture_.width);
  for (std::size_t row = 0; row < page.rowVersions.size(); ++row) {
    if (page.rowVersions[row] <= version_) continue;
    if (graphics) {
      std::memcpy(picture_.pixels.data() + row * rowBytes, page.pixels.data() + row * rowBytes, rowBytes);
    } else {
      RenderTextRow(display, static_cast<int>(row), true, picture_);
    }
  }
  version_ = page.version;
  return true;
}

}  // namespace velmo
