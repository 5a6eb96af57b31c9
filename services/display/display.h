// The model of the display adapter: mode, pages, cursor, text colours and palette. Every screen
// operation changes it; every host only reads it. It checks nothing: the operations validate.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "display/page.h"
#include "display/palette.h"
#include "display/modes.h"

namespace velmo {

struct PixelPoint {
  int x = 0;
  int y = 0;
};

struct Cursor {
  int row = 1;     // from 1
  int column = 1;  // from 1
  bool shown = true;
};

class Display {
 public:
  Display();  // the start-up text mode, blank in light grey on black

  // A new mode: every page cleared, cursor at 1, 1, the mode's colours, pages 0.
  void SetMode(const ModeInfo& mode);
  void SelectPages(int active, int visible);

  [[nodiscard]] const ModeInfo& Mode() const { return *mode_; }
  [[nodiscard]] int ActivePage() const { return activePage_; }
  [[nodiscard]] int VisiblePage() const { return visiblePage_; }
  [[nodiscard]] const DisplayPage& Page(int page) const { return pages_[static_cast<std::size_t>(page)]; }
  [[nodiscard]] const DisplayPage& Visible() const { return Page(visiblePage_); }
  [[nodiscard]] const std::array<Rgb, 16>& Palette() const { return palette_; }

  Cursor cursor;
  std::uint8_t foreground = 7;  // 0..31, 16 and up blinking
  std::uint8_t background = 0;  // 0..7
  [[nodiscard]] std::uint8_t TextAttribute() const;

  // Pixel access on the active page; coordinates off the screen are skipped. Inline: a program
  // may draw thousands of single pixels a frame. Returns whether the pixel was on the screen.
  bool PlotPixel(int x, int y, std::uint8_t colour) {
    if (x < 0 || y < 0 || x >= mode_->width || y >= mode_->height) return false;
    DisplayPage& page = ActivePageData();
    page.pixels.data()[y * mode_->width + x] = colour;
    page.version = ++nextVersion_;
    page.rowVersions[static_cast<std::size_t>(y)] = page.version;
    used_ = true;
    return true;
  }
  // The same for several points at once, under one version (a circle plots eight at a time).
  void PlotPixels(std::span<const PixelPoint> points, std::uint8_t colour);
  void FillRect(int x1, int y1, int x2, int y2, std::uint8_t colour);  // x1<=x2, y1<=y2
  [[nodiscard]] int PixelAt(int x, int y) const;  // -1 off the screen

  // Character cells of the active page (row and column from 1, assumed in range).
  void PutCharacter(int row, int column, std::uint8_t character);
  // The whole-page operations. Each writes and versions only the rows whose bytes change (the
  // page's version moves only when something did), so a host redraws no more than changed.
  void ScrollActivePageUp();
  void ClearActivePage();
  void CopyPage(int source, int destination);

  // Whether the program has changed the display at all (EndProgram restores only then).
  [[nodiscard]] bool Used() const { return used_; }

 private:
  // The versions of one whole-page operation: every row it changed takes one new version, and
  // the page takes it too when anything changed (in graphics modes a change of the printed
  // characters alone counts, though it moves no pixel row).
  class RowChanges {
   public:
    RowChanges(Display& display, DisplayPage& page);
    RowChanges(const RowChanges&) = delete;
    RowChanges& operator=(const RowChanges&) = delete;
    ~RowChanges();
    void RowChanged(int row, bool changed) {
      if (!changed) return;
      page_.rowVersions[static_cast<std::size_t>(row)] = version_;
      any_ = true;
    }
    void CellsChanged(bool changed) { any_ = any_ || changed; }

   private:
    DisplayPage& page_;
    std::uint64_t version_;
    bool any_ = false;
  };

  DisplayPage& ActivePageData() { return pages_[static_cast<std::size_t>(activePage_)]; }
  [[nodiscard]] TextCell BlankCell() const;  // a cleared cell of the current mode
  // Graphics modes: whether pixel row `y` is black without reading it (nothing wrote to it since
  // it was last found or made black), and noting that it now is.
  static bool KnownBlack(const DisplayPage& page, int y) {
    return page.rowVersions[static_cast<std::size_t>(y)] == page.blackRowVersions[static_cast<std::size_t>(y)];
  }
  static void MarkBlack(DisplayPage& page, int y) {
    page.blackRowVersions[static_cast<std::size_t>(y)] = page.rowVersions[static_cast<std::size_t>(y)];
  }
  // Takes `pages` (of the current mode) as the display's, each cleared.
  void InstallPages(std::vector<DisplayPage> pages);
  void ClearPage(DisplayPage& page);
  void Touch(DisplayPage& page, int firstRow, int lastRow);
  void DrawGlyph(int row, int column, std::uint8_t character, std::uint8_t colour);

  const ModeInfo* mode_;
  std::vector<DisplayPage> pages_;
  int activePage_ = 0;
  int visiblePage_ = 0;
  std::array<Rgb, 16> palette_ = kStandardPalette;
  std::uint64_t nextVersion_ = 1;
  bool used_ = false;
};

}  // namespace velmo
