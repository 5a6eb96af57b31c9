// Sixel encoding: bands of six pixel rows; per band one line of sixel characters for each colour
// present, run-length coded, overprinted with "$".
#include "hosts/terminal/painters/sixel_painter.h"

#include <algorithm>
#include <array>

#include "display/page_image.h"
#include "display/visible_picture.h"

namespace velmo {
namespace {

constexpr int kBand = 6;

void AppendRun(std::string& out, char sixel, int count) {
  if (count >= 4) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

// One colour's line of a band: its bits per picture column as sixel characters, each column
// `scaleX` wide, trailing blanks left out.
void AppendColourLine(std::string& out, const std::vector<std::uint8_t>& bits, int width, int scaleX) {
  int end = width;
  while (end > 0 && bits[static_cast<std::size_t>(end - 1)] == 0) --end;
  int x = 0;
  while (x < end) {
    const std::uint8_t value = bits[static_cast<std::size_t>(x)];
    int run = 1;
    while (x + run < end && bits[static_cast<std::size_t>(x + run)] == value) ++run;
    AppendRun(out, static_cast<char>(63 + value), run * scaleX);
    x += run;
  }
}

}  // namespace

// Work and memory in proportion to the screen pixels' rows times the picture's width: a band's
// bits are kept per picture column, and runs are scaled on the way out.
std::string EncodeSixel(const std::vector<std::uint8_t>& pixels, int width, int height, const std::array<Rgb, 16>& palette,
                        int scaleX, int shownHeight) {
  if (shownHeight <= 0) shownHeight = height;
  std::string out = "\x1bP0;0;0q\"1;1;" + std::to_string(width * scaleX) + ";" + std::to_string(shownHeight);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const auto percent = [](std::uint8_t level) { return std::to_string((level * 100 + 127) / 255); };
    out += "#" + std::to_string(i) + ";2;" + percent(palette[i].r) + ";" + percent(palette[i].g) + ";" + percent(palette[i].b);
  }
  std::array<std::vector<std::uint8_t>, 16> bits;
  for (auto& colour : bits) colour.assign(static_cast<std::size_t>(width), 0);
  for (int top = 0; top < shownHeight; top += kBand) {
    std::array<bool, 16> present{};
    for (auto& colour : bits) std::fill(colour.begin(), colour.end(), 0);
    for (int row = 0; row < kBand && top + row < shownHeight; ++row) {
      const std::uint8_t* line =
          pixels.data() + static_cast<std::size_t>(PictureRowOf(top + row, height, shownHeight)) * static_cast<std::size_t>(width);
      for (int x = 0; x < width; ++x) {
        const int colour = line[x] & 0x0F;
        bits[static_cast<std::size_t>(colour)][static_cast<std::size_t>(x)] |= static_cast<std::uint8_t>(1 << row);
        present[static_cast<std::size_t>(colour)] = true;
      }
    }
    bool first = true;
    for (std::size_t colour = 0; colour < bits.size(); ++colour) {
      if (!present[colour]) continue;
      if (!first) out += '$';
      first = false;
      out += '#';
      out += std::to_string(colour);
      AppendColourLine(out, bits[colour], width, scaleX);
    }
    if (top + kBand < shownHeight) out += '-';
  }
  out += "\x1b\\";
  return out;
}

void TerminalSixelPainter::Paint(const VisiblePicture& picture, const ScaledPicture& fit, std::string& out) {
  const std::uint64_t version = picture.Version();
  if (version == sentVersion_ && fit == sentFit_) return;  // a new mode or page is a new version
  sentVersion_ = version;
  sentFit_ = fit;
  const IndexedImage& image = picture.Image();
  out += "\x1b[" + std::to_string(fit.block.top + 1) + ";" + std::to_string(fit.block.left + 1) + "H";
  out += EncodeSixel(image.pixels, image.width, image.height, picture.Palette(), fit.scaleX, fit.height);
}

}  // namespace velmo
