// Cell diff painting of the 80-column text screen, in as few bytes as the terminal allows: the
// shortest cursor move, or the unchanged cells of a short gap written again; only the colours
// and the blink that change.
#include "hosts/terminal/painters/text_painter.h"

#include "display/cp437.h"
#include "display/utf8.h"
#include "display/visible_picture.h"
#include "hosts/terminal/painters/cursor_moves.h"

namespace velmo {
namespace {

char32_t Shown(const TextCell& cell) { return cell.character == 0 ? U' ' : Cp437ToUnicode(cell.character); }

int Utf8Length(char32_t codePoint) { return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4; }

}  // namespace

void TerminalTextPainter::Invalidate() {
  drawn_.clear();
  drawnAttribute_ = -1;
  cursorShown_ = -1;
  spot_ = CursorSpot{};
}

std::string TerminalTextPainter::ColourOf(const VisiblePicture& picture, int colour, bool background) const {
  return ColourParameters(depth_, colour, picture.Palette()[static_cast<std::size_t>(colour)], background);
}

// Only what differs from the attribute drawn last, unless starting over from a reset is shorter.
void TerminalTextPainter::WriteAttribute(const VisiblePicture& picture, std::uint8_t attribute, std::string& out) {
  if (drawnAttribute_ == attribute) return;
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const bool blinks = (attribute & 0x80) != 0;
  std::string reset = blinks ? "0;5;" : "0;";
  reset += ColourOf(picture, foreground, false) + ";" + ColourOf(picture, background, true);
  std::string changes;
  if (drawnAttribute_ >= 0) {
    const auto add = [&changes](const std::string& part) { changes += (changes.empty() ? "" : ";") + part; };
    if (blinks != ((drawnAttribute_ & 0x80) != 0)) add(blinks ? "5" : "25");
    if (foreground != (drawnAttribute_ & 0x0F)) add(ColourOf(picture, foreground, false));
    if (background != ((drawnAttribute_ >> 4) & 0x07)) add(ColourOf(picture, background, true));
  }
  out += "\x1b[";
  out += drawnAttribute_ >= 0 && changes.size() <= reset.size() ? changes : reset;
  out += 'm';
  drawnAttribute_ = attribute;
}

// The unchanged cells from `from` up to `to` on one row, written again, when that is shorter than
// moving over them: each in the colours drawn now or in those `to` needs anyway.
bool TerminalTextPainter::RewritesGap(const std::vector<TextCell>& cells, int from, int to, int moveLength) const {
  const auto target = static_cast<int>(cells[static_cast<std::size_t>(to)].attribute);
  const auto gapAttribute = static_cast<int>(cells[static_cast<std::size_t>(from)].attribute);
  if (gapAttribute != drawnAttribute_ && gapAttribute != target) return false;
  int bytes = 0;
  for (int index = from; index < to && bytes < moveLength; ++index) {
    const TextCell& cell = cells[static_cast<std::size_t>(index)];
    if (cell.attribute != gapAttribute) return false;
    bytes += Utf8Length(Shown(cell));
  }
  return bytes < moveLength;
}

void TerminalTextPainter::WriteCell(const VisiblePicture& picture, const TextCell& cell, std::string& out) {
  WriteAttribute(picture, cell.attribute, out);
  AppendUtf8(out, Shown(cell));
}

void TerminalTextPainter::Paint(const VisiblePicture& picture, int top, int left, std::string& out) {
  const ModeInfo& mode = picture.Mode();
  const std::vector<TextCell>& cells = picture.Cells();
  if (drawn_.size() != cells.size()) {
    drawn_.assign(cells.size(), TextCell{0, 0});
    drawnAttribute_ = -1;
    spot_ = CursorSpot{};
  }
  const std::size_t startSize = out.size();
  for (int row = 0; row < mode.textRows; ++row) {
    for (int column = 0; column < mode.textColumns; ++column) {
      const int index = row * mode.textColumns + column;
      const TextCell cell = cells[static_cast<std::size_t>(index)];
      if (drawn_[static_cast<std::size_t>(index)] == cell) continue;
      const CursorSpot place{top + row, left + column};
      // Every cell between the cursor and this one on the row was found unchanged.
      const bool onThisRow = spot_.row == place.row && spot_.column >= left && spot_.column < place.column;
      const int gapStart = index - (place.column - spot_.column);
      if (onThisRow && RewritesGap(cells, gapStart, index, CursorMoveLength(spot_, place))) {
        for (int gap = gapStart; gap < index; ++gap) {
          WriteCell(picture, cells[static_cast<std::size_t>(gap)], out);
        }
      } else {
        AppendCursorMove(spot_, place, out);
      }
      WriteCell(picture, cell, out);
      drawn_[static_cast<std::size_t>(index)] = cell;
      // The last column leaves the terminal's cursor in a pending-wrap state: its column unknown.
      spot_ = CursorSpot{place.row, column + 1 < mode.textColumns ? place.column + 1 : -1};
    }
  }
  // The terminal blinks its own cursor: only its place and whether it shows are ours.
  const DrawnCursor cursor = picture.CursorPlace();
  const int shownNow = cursor.row >= 0 ? 1 : 0;
  const CursorSpot cursorSpot{top + cursor.row, left + cursor.column};
  if (shownNow == 1 && (out.size() != startSize || spot_ != cursorSpot || cursorShown_ != 1)) {
    AppendCursorMove(spot_, cursorSpot, out);
    spot_ = cursorSpot;
  }
  if (shownNow != cursorShown_) {
    out += shownNow == 1 ? "\x1b[?25h" : "\x1b[?25l";
    cursorShown_ = shownNow;
  }
}

}  // namespace velmo
