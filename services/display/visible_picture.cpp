// Keeps the one visible picture in step with the display, row by row, and tells each viewer
// which rows changed since it last looked.
#include "display/visible_picture.h"

#include <algorithm>
#include <cstring>

#include "display/display.h"

namespace velmo {
namespace {

// The adapter's underline cursor in a 16-line cell: scan lines 13 and 14, across all 9 dots.
constexpr int kCursorFirstLine = 13;
constexpr int kCursorLastLine = 14;
constexpr std::int64_t kCursorToggleFrames = 8;
constexpr std::int64_t kCharacterToggleFrames = 16;

bool RowBlinks(const std::vector<TextCell>& cells, int row, int columns) {
  const auto first = cells.begin() + static_cast<std::ptrdiff_t>(row * columns);
  return std::any_of(first, first + columns, [](const TextCell& cell) { return (cell.attribute & 0x80) != 0; });
}

DrawnCursor CursorOf(const Display& display) {
  const ModeInfo& mode = display.Mode();
  const Cursor& cursor = display.cursor;
  const bool onScreen = cursor.row >= 1 && cursor.row <= mode.textRows && cursor.column >= 1 &&
                        cursor.column <= mode.textColumns;
  if (mode.IsGraphics() || !cursor.shown || !onScreen) return DrawnCursor{};
  return DrawnCursor{cursor.row - 1, cursor.column - 1};
}

// Appends the runs of rows whose version is above `seen`.
void AppendNewerRuns(const std::vector<std::uint64_t>& versions, std::uint64_t seen, std::vector<RowSpan>& runs) {
  const int count = static_cast<int>(versions.size());
  for (int row = 0; row < count; ++row) {
    if (versions[static_cast<std::size_t>(row)] <= seen) continue;
    const int first = row;
    while (row < count && versions[static_cast<std::size_t>(row)] > seen) ++row;
    runs.push_back({first, row});
  }
}

}  // namespace

BlinkPhase BlinkPhaseAtFrame(std::int64_t frame) {
  return {(frame / kCharacterToggleFrames) % 2 == 0, (frame / kCursorToggleFrames) % 2 == 0};
}

int RefreshRateHz(const ModeInfo& mode) { return mode.IsGraphics() && mode.height >= 480 ? 60 : 70; }

VisiblePicture::VisiblePicture() : mode_(&TextMode()) { Update(Display(), BlinkPhase{}); }

bool VisiblePicture::StartOver(const Display& display) {
  if (&display.Mode() == mode_ && display.VisiblePage() == page_ && display.Palette() == palette_ &&
      !image_.pixels.empty()) {
    return false;
  }
  // Everything the new layout needs is had before anything is changed.
  IndexedImage image = BlankImageFor(display.Mode(), kMonitorCellWidth);
  std::vector<std::uint64_t> pixelRows(static_cast<std::size_t>(image.height), 0);
  std::vector<std::uint64_t> cellRows(static_cast<std::size_t>(display.Mode().textRows), 0);
  std::vector<bool> rowBlinks(cellRows.size(), false);
  image_ = std::move(image);
  pixelRowVersions_ = std::move(pixelRows);
  cellRowVersions_ = std::move(cellRows);
  rowBlinks_ = std::move(rowBlinks);
  cells_.assign(display.Visible().cells.size(), TextCell{' ', 0});
  mode_ = &display.Mode();
  page_ = display.VisiblePage();
  palette_ = display.Palette();
  cursorPlace_ = DrawnCursor{};
  layoutVersion_ = ++version_;
  return true;
}

// Page versions count up across the whole display, so a page row changed since the last update
// exactly when its version is above the page's version then.
void VisiblePicture::Update(const Display& display, BlinkPhase phase, bool textPixels) {
  const bool all = StartOver(display);
  const bool pageChanged = all || display.Visible().version != pageVersion_;
  const DrawnCursor place = CursorOf(display);
  if (pageChanged) UpdateCells(display, all);
  if (mode_->IsGraphics()) {
    if (pageChanged) UpdateGraphics(display, all);
  } else if (textPixels) {
    UpdateText(display, place, phase, all || textPixelsBehind_);
    textPixelsBehind_ = false;
  } else {
    textPixelsBehind_ = true;
  }
  pageVersion_ = display.Visible().version;
  if (place != cursorPlace_) ++version_;
  cursorPlace_ = place;
  phase_ = phase;
}

// The cursor drawn now and the one drawn at the last update follow from its place and phase.
void VisiblePicture::UpdateText(const Display& display, DrawnCursor place, BlinkPhase phase, bool all) {
  const DisplayPage& page = display.Visible();
  const DrawnCursor cursor = phase.cursorOn ? place : DrawnCursor{};
  const DrawnCursor drawnCursor = phase_.cursorOn ? cursorPlace_ : DrawnCursor{};
  const bool blinkFlipped = phase.charactersOn != phase_.charactersOn;
  const bool cursorMoved = cursor != drawnCursor;
  if (!all && page.version == pageVersion_ && !cursorMoved &&
      !(blinkFlipped && std::find(rowBlinks_.begin(), rowBlinks_.end(), true) != rowBlinks_.end())) {
    return;
  }
  const int columns = mode_->textColumns;
  for (int row = 0; row < mode_->textRows; ++row) {
    const auto index = static_cast<std::size_t>(row);
    const bool redraw = all || page.rowVersions[index] > pageVersion_ || (blinkFlipped && rowBlinks_[index]) ||
                        (cursorMoved && (row == cursor.row || row == drawnCursor.row));
    if (!redraw) continue;
    RenderTextRow(display, row, phase.charactersOn, image_);
    if (row == cursor.row) DrawCursor(cursor);
    rowBlinks_[index] = RowBlinks(page.cells, row, columns);
    MarkPixelRows(row * kTextCellHeight, (row + 1) * kTextCellHeight);
  }
}

// The cursor is drawn in the foreground colour of the character beneath it.
void VisiblePicture::DrawCursor(DrawnCursor cursor) {
  const TextCell cell = cells_[static_cast<std::size_t>(cursor.row * mode_->textColumns + cursor.column)];
  const auto colour = static_cast<std::uint8_t>(cell.attribute & 0x0F);
  for (int line = kCursorFirstLine; line <= kCursorLastLine; ++line) {
    std::uint8_t* pixel = image_.pixels.data() + (cursor.row * kTextCellHeight + line) * image_.width +
                          cursor.column * kMonitorCellWidth;
    std::memset(pixel, colour, kMonitorCellWidth);
  }
}

void VisiblePicture::UpdateGraphics(const Display& display, bool all) {
  const DisplayPage& page = display.Visible();
  const auto width = static_cast<std::size_t>(image_.width);
  int first = -1;
  for (int y = 0; y <= image_.height; ++y) {
    const bool changed = y < image_.height && (all || page.rowVersions[static_cast<std::size_t>(y)] > pageVersion_);
    if (changed && first < 0) first = y;
    if (changed || first < 0) continue;
    // One copy for each run of changed rows.
    const auto offset = static_cast<std::size_t>(first) * width;
    std::memcpy(image_.pixels.data() + offset, page.pixels.data() + offset, static_cast<std::size_t>(y - first) * width);
    MarkPixelRows(first, y);
    first = -1;
  }
}

// The cells are compared rather than versioned: in graphics modes a row of pixels says nothing
// about which text rows were printed into.
void VisiblePicture::UpdateCells(const Display& display, bool all) {
  const std::vector<TextCell>& cells = display.Visible().cells;
  const int columns = mode_->textColumns;
  for (int row = 0; row < mode_->textRows; ++row) {
    const auto first = static_cast<std::ptrdiff_t>(row * columns);
    const bool same = std::equal(cells.begin() + first, cells.begin() + first + columns, cells_.begin() + first);
    if (same && !all) continue;
    std::copy(cells.begin() + first, cells.begin() + first + columns, cells_.begin() + first);
    MarkCellRow(row);
  }
}

void VisiblePicture::MarkPixelRows(int first, int end) {
  const std::uint64_t stamp = ++version_;
  std::fill(pixelRowVersions_.begin() + first, pixelRowVersions_.begin() + end, stamp);
}

void VisiblePicture::MarkCellRow(int row) { cellRowVersions_[static_cast<std::size_t>(row)] = ++version_; }

PictureChanges PictureViewer::Look(const VisiblePicture& picture) {
  PictureChanges changes;
  if (layoutSeen_ != picture.LayoutVersion()) {
    changes.everything = true;
    changes.pixelRows.push_back({0, static_cast<int>(picture.PixelRowVersions().size())});
    changes.cellRows.push_back({0, static_cast<int>(picture.CellRowVersions().size())});
  } else if (versionSeen_ != picture.Version()) {
    AppendNewerRuns(picture.PixelRowVersions(), versionSeen_, changes.pixelRows);
    AppendNewerRuns(picture.CellRowVersions(), versionSeen_, changes.cellRows);
  }
  changes.cursorMoved = changes.everything || picture.CursorPlace() != cursorSeen_;
  layoutSeen_ = picture.LayoutVersion();
  versionSeen_ = picture.Version();
  cursorSeen_ = picture.CursorPlace();
  return changes;
}

bool PictureViewer::Changed(const VisiblePicture& picture) const {
  return layoutSeen_ != picture.LayoutVersion() || versionSeen_ != picture.Version();
}

}  // namespace velmo
