// Half-block painting with a cell diff.
#include "hosts/terminal/block_painter.h"

#include "display/visible_picture.h"

namespace velmo {
namespace {

// Shrinks the visible picture to two samples per cell, compares each pair with what the cell last
// received, and appends escape sequences for the cells that differ. Paint drives it: palette
// first, then geometry, changed rows and sampling, then the cell loop through MoveTo and
// WriteCell. Sequences can be left out because the painter remembers the terminal's colours,
// cursor and cells, so that record must stay in step with the bytes appended.
constexpr char kUpperHalf[] = "\xE2\x96\x80";  // ▀
constexpr char kLowerHalf[] = "\xE2\x96\x84";  // ▄
constexpr char kFullBlock[] = "\xE2\x96\x88";  // █

void AppendNumber(std::string& out, int number) {
  // Room for the ten digits of a 32-bit int. They are found lowest first and appended in reverse;
  // the do loop makes 0 give one digit. The number must not be negative.
  char digits[12];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0);
  while (length > 0) out += digits[--length];
}

}  // namespace

TerminalBlockPainter::TerminalBlockPainter(TerminalColourDepth depth)
    : depth_(depth == TerminalColourDepth::kTrueColour ? depth : TerminalColourDepth::k256) {}

void TerminalBlockPainter::Invalidate() {
  // The size and drawn_ stay, so Cells() still gives the last paint and the sampler's output can
  // be reused without resampling.
  known_.assign(known_.size(), false);
  foreground_ = background_ = -1;
  cursorRow_ = cursorColumn_ = -1;
}

void TerminalBlockPainter::SetPalette(const std::array<Rgb, 16>& palette) {
  // Without paletteSet_, a first palette equal to the initial palette_ would count as already set
  // and leave the parameter strings empty.
  if (paletteSet_ && palette == palette_) return;
  palette_ = palette;
  paletteSet_ = true;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    foregroundParameters_[i] = ColourParameters(depth_, palette[i], false);
    backgroundParameters_[i] = ColourParameters(depth_, palette[i], true);
  }
  // Cells and current colours are remembered as indices, which may now stand for other colours, so
  // an unchanged index no longer proves an unchanged cell.
  Invalidate();
}

void TerminalBlockPainter::MoveTo(int row, int column, std::string& out) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  // A move to the right on a known row can be relative: column 10 to 13 is "3C". Other moves are
  // absolute and count from 1, so row 4, column 0 becomes "5;1H".
  if (row == cursorRow_ && cursorColumn_ >= 0 && column > cursorColumn_) {
    out += "\x1b[";
    AppendNumber(out, column - cursorColumn_);
    out += 'C';
  } else {
    out += "\x1b[";
    AppendNumber(out, row + 1);
    out += ';';
    AppendNumber(out, column + 1);
    out += 'H';
  }
  cursorRow_ = row;
  cursorColumn_ = column;
}

// Changes only the colours that differ; -1 leaves one as it is.
void TerminalBlockPainter::SetColours(int foreground, int background, std::string& out) {
  const bool newForeground = foreground >= 0 && foreground != foreground_;
  const bool newBackground = background >= 0 && background != background_;
  if (!newForeground && !newBackground) return;
  // Both changes share one sequence, hence the separator only when both are present.
  out += "\x1b[";
  if (newForeground) out += foregroundParameters_[static_cast<std::size_t>(foreground)];
  if (newForeground && newBackground) out += ';';
  if (newBackground) out += backgroundParameters_[static_cast<std::size_t>(background)];
  out += 'm';
  if (newForeground) foreground_ = foreground;
  if (newBackground) background_ = background;
}

// Picks among " ", "█", "▀" and "▄" the one the current colours already fit best.
void TerminalBlockPainter::WriteCell(int upper, int lower, std::string& out) {
  // A space shows only the background and a full block only the foreground, so either may fit
  // without a colour change. Failing both, only the background is set and the foreground stays
  // available for later cells.
  if (upper == lower) {
    if (background_ == upper) {
      out += ' ';
    } else if (foreground_ == upper) {
      out += kFullBlock;
    } else {
      SetColours(-1, upper, out);
      out += ' ';
    }
    return;
  }
  // Counts the colour changes each half block would need. With foreground 4 and background 1, a
  // cell of 1 over 4 costs two changes as "▀" but none as "▄"; a tie takes "▀".
  const int upperMisses = (foreground_ != upper) + (background_ != lower);
  const int lowerMisses = (foreground_ != lower) + (background_ != upper);
  if (lowerMisses < upperMisses) {
    SetColours(lower, upper, out);
    out += kLowerHalf;
  } else {
    SetColours(upper, lower, out);
    out += kUpperHalf;
  }
}

// Versions count up across the whole picture, so a row changed since the last paint exactly when
// its version is above the picture's version then.
void TerminalBlockPainter::FindChangedRows(const VisiblePicture& picture, bool all) {
  const std::vector<std::uint64_t>& rowVersions = picture.PixelRowVersions();
  changedRows_.resize(rowVersions.size());
  for (std::size_t y = 0; y < rowVersions.size(); ++y) {
    changedRows_[y] = all || rowVersions[y] > sampledVersion_;
  }
  // Stored only after the loop, which still needs the version of the previous paint.
  sampledVersion_ = picture.Version();
}

void TerminalBlockPainter::Paint(const VisiblePicture& picture, const CellBlock& block, std::string& out) {
  SetPalette(picture.Palette());
  const ModeInfo& mode = picture.Mode();
  const auto cellCount = static_cast<std::size_t>(block.rows) * static_cast<std::size_t>(block.columns);
  // The mode counts as geometry because the sampler is set up for its width and height, which can
  // change while the block stays the same.
  const bool newGeometry = !(block == drawnBlock_) || drawn_.size() != cellCount || mode.number != sampledMode_;
  if (newGeometry) {
    drawnBlock_ = block;
    drawn_.assign(cellCount, 0);
    known_.assign(cellCount, false);
    sampler_.Reset(mode.width, mode.height, block.columns, block.rows * 2);
  }
  // Must come before sampledLayout_ is updated below, or a new layout would go unnoticed.
  FindChangedRows(picture, newGeometry || picture.LayoutVersion() != sampledLayout_);
  sampledMode_ = mode.number;
  sampledLayout_ = picture.LayoutVersion();
  sampler_.Update(picture.Image().pixels.data(), changedRows_);
  const std::vector<std::uint8_t>& samples = sampler_.Output();
  cursorRow_ = cursorColumn_ = -1;  // other output may have moved it since the last paint
  const auto columns = static_cast<std::size_t>(block.columns);
  for (int row = 0; row < block.rows; ++row) {
    // Each cell row takes two sample rows: with 80 columns, row 3 starts at sample 480 and its
    // lower half at 560.
    const std::uint8_t* upper = samples.data() + static_cast<std::size_t>(2 * row) * columns;
    const std::uint8_t* lower = upper + columns;
    for (int column = 0; column < block.columns; ++column) {
      const auto index = static_cast<std::size_t>(row) * columns + static_cast<std::size_t>(column);
      // Both indices must be within 0..15 to share a byte: 4 over 1 gives 65.
      const auto pair = static_cast<std::uint8_t>(upper[column] << 4 | lower[column]);
      // drawn_ alone cannot tell, since its initial 0 is also a valid pair.
      if (known_[index] && drawn_[index] == pair) continue;
      MoveTo(block.top + row, block.left + column, out);
      WriteCell(upper[column], lower[column], out);
      drawn_[index] = pair;
      known_[index] = true;
      // After the block's last column the cursor may wait to wrap: place it anew.
      cursorColumn_ = column + 1 < block.columns ? cursorColumn_ + 1 : -1;
    }
  }
}

}  // namespace velmo
