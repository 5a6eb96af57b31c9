// Sixel encoding: bands of six pixel rows; per band one line of sixel characters for each colour
// present, run-length coded, overprinted with "$". The band's ground (the colour whose own line
// would cost the most) goes first as one solid run the others overprint, and only the colour
// registers the image uses are defined: a small changed region costs little more than its pixels.
#include "hosts/terminal/painters/sixel_painter.h"

#include <algorithm>
#include <array>

#include "display/page_image.h"
#include "display/visible_picture.h"
#include "hosts/terminal/painters/cursor_moves.h"

namespace velmo {
namespace {

constexpr int kBand = 6;

void AppendRun(std::string& out, char sixel, int count) {
  if (count >= 4) {
    out += '!';
    AppendNumber(out, count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

// The picture columns a box of screen columns covers, and how many screen columns of the box
// each one is (the first and last may be cut).
struct ColumnSpan {
  int first = 0;
  std::vector<int> widths;
};

ColumnSpan SpanOf(const PixelBox& box, int scaleX) {
  ColumnSpan span;
  span.first = box.left / scaleX;
  for (int column = span.first; column * scaleX < box.right; ++column) {
    span.widths.push_back(std::min(box.right, (column + 1) * scaleX) - std::max(box.left, column * scaleX));
  }
  return span;
}

// One colour's line of a band: its bits per picture column as sixel characters, trailing blanks
// left out.
std::string ColourLine(const std::vector<std::uint8_t>& bits, const std::vector<int>& widths) {
  std::size_t end = bits.size();
  while (end > 0 && bits[end - 1] == 0) --end;
  std::string line;
  for (std::size_t x = 0; x < end;) {
    const std::uint8_t value = bits[x];
    int run = 0;
    for (; x < end && bits[x] == value; ++x) run += widths[x];
    AppendRun(line, static_cast<char>(63 + value), run);
  }
  return line;
}

void AppendColourSelection(std::string& out, int colour) {
  out += '#';
  AppendNumber(out, colour);
}

std::string Header(const PixelBox& box, const std::array<Rgb, 16>& palette, const std::array<bool, 16>& used) {
  std::string out = "\x1bPq\"1;1;";
  AppendNumber(out, box.right - box.left);
  out += ';';
  AppendNumber(out, box.bottom - box.top);
  const auto percent = [&out](std::uint8_t level) { AppendNumber(out, (level * 100 + 127) / 255); };
  for (int i = 0; i < 16; ++i) {
    if (!used[static_cast<std::size_t>(i)]) continue;
    const Rgb& rgb = palette[static_cast<std::size_t>(i)];
    AppendColourSelection(out, i);
    out += ";2;";
    percent(rgb.r);
    out += ';';
    percent(rgb.g);
    out += ';';
    percent(rgb.b);
  }
  return out;
}

// Writes one band's lines: the ground first, then the others in colour order. `selected` is the
// colour the last line drew in, which the next need not select again.
void AppendBand(std::string& out, const std::array<std::vector<std::uint8_t>, 16>& bits, const std::array<bool, 16>& present,
                const ColumnSpan& span, int screenWidth, std::uint8_t rows, int& selected) {
  std::array<std::string, 16> lines;
  std::string solid;
  AppendRun(solid, static_cast<char>(63 + rows), screenWidth);
  int ground = -1;
  std::size_t groundSaving = 0;
  for (int colour = 0; colour < 16; ++colour) {
    if (!present[static_cast<std::size_t>(colour)]) continue;
    std::string& line = lines[static_cast<std::size_t>(colour)];
    line = ColourLine(bits[static_cast<std::size_t>(colour)], span.widths);
    std::size_t saving = line.size() > solid.size() ? line.size() - solid.size() : 0;
    if (colour == selected) saving += 1 + (colour < 10 ? 1 : 2);
    if (ground < 0 || saving > groundSaving) {
      ground = colour;
      groundSaving = saving;
    }
  }
  std::string& groundLine = lines[static_cast<std::size_t>(ground)];
  if (solid.size() < groundLine.size()) groundLine = solid;
  if (ground != selected) AppendColourSelection(out, ground);
  out += groundLine;
  selected = ground;
  for (int colour = 0; colour < 16; ++colour) {
    if (!present[static_cast<std::size_t>(colour)] || colour == ground) continue;
    out += '$';
    AppendColourSelection(out, colour);
    out += lines[static_cast<std::size_t>(colour)];
    selected = colour;
  }
}

}  // namespace

std::string EncodeSixel(const std::vector<std::uint8_t>& pixels, int width, int height, const std::array<Rgb, 16>& palette,
                        int scaleX, int shownHeight) {
  if (shownHeight <= 0) shownHeight = height;
  return EncodeSixel(pixels, width, height, palette, scaleX, shownHeight, PixelBox{0, 0, width * scaleX, shownHeight});
}

// Work and memory in proportion to the box's screen rows times its picture columns: a band's
// bits are kept per picture column, and runs are scaled on the way out.
std::string EncodeSixel(const std::vector<std::uint8_t>& pixels, int width, int height, const std::array<Rgb, 16>& palette,
                        int scaleX, int shownHeight, const PixelBox& box) {
  const ColumnSpan span = SpanOf(box, scaleX);
  const auto columns = span.widths.size();
  const auto rowOf = [&](int y) {
    return pixels.data() + static_cast<std::size_t>(PictureRowOf(y, height, shownHeight)) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(span.first);
  };
  std::array<bool, 16> used{};
  for (int y = box.top; y < box.bottom; ++y) {
    const std::uint8_t* line = rowOf(y);
    for (std::size_t x = 0; x < columns; ++x) used[line[x] & 0x0F] = true;
  }
  std::string out = Header(box, palette, used);
  std::array<std::vector<std::uint8_t>, 16> bits;
  for (auto& colour : bits) colour.assign(columns, 0);
  int selected = -1;
  for (int top = box.top; top < box.bottom; top += kBand) {
    std::array<bool, 16> present{};
    std::uint8_t rows = 0;
    for (int row = 0; row < kBand && top + row < box.bottom; ++row) {
      rows |= static_cast<std::uint8_t>(1 << row);
      const std::uint8_t* line = rowOf(top + row);
      for (std::size_t x = 0; x < columns; ++x) {
        const int colour = line[x] & 0x0F;
        bits[static_cast<std::size_t>(colour)][x] |= static_cast<std::uint8_t>(1 << row);
        present[static_cast<std::size_t>(colour)] = true;
      }
    }
    AppendBand(out, bits, present, span, box.right - box.left, rows, selected);
    for (std::size_t colour = 0; colour < bits.size(); ++colour) {
      if (present[colour]) std::fill(bits[colour].begin(), bits[colour].end(), 0);
    }
    if (top + kBand < box.bottom) out += '-';
  }
  out += "\x1b\\";
  return out;
}

void TerminalSixelPainter::Paint(const VisiblePicture& picture, const ScaledPicture& fit, std::string& out) {
  const std::uint64_t version = picture.Version();
  if (sent_ && version == sentVersion_ && fit == sentFit_) return;  // a new mode or page is a new version
  const IndexedImage& image = picture.Image();
  const bool whole = !sent_ || fit != sentFit_ || picture.Palette() != sentPalette_ || image.width != sentWidth_ ||
                     image.height != sentHeight_ || fit.cellWidth <= 0 || fit.cellHeight <= 0;
  const std::vector<PixelBox> regions =
      whole ? std::vector<PixelBox>{PixelBox{0, 0, fit.width, fit.height}}
            : ChangedRegions(sentPixels_, image.pixels, image.width, image.height, fit, true);
  for (const PixelBox& box : regions) {
    const int row = fit.cellHeight > 0 ? box.top / fit.cellHeight : 0;
    const int column = fit.cellWidth > 0 ? box.left / fit.cellWidth : 0;
    AppendCursorMove(CursorSpot{}, CursorSpot{fit.block.top + row, fit.block.left + column}, out);
    out += EncodeSixel(image.pixels, image.width, image.height, picture.Palette(), fit.scaleX, fit.height, box);
  }
  sent_ = true;
  sentVersion_ = version;
  sentFit_ = fit;
  sentPalette_ = picture.Palette();
  sentWidth_ = image.width;
  sentHeight_ = image.height;
  sentPixels_ = image.pixels;
}

}  // namespace velmo
