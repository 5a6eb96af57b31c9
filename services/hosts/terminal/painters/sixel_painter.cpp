// Sixel encoding: bands of six pixel rows; per band one line of sixel characters for each colour
// present, run-length coded, overprinted with "$".
#include "hosts/terminal/painters/sixel_painter.h"

#include <array>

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

// One colour's line of a band: its bits per column as sixel characters, trailing blanks left out.
void AppendColourLine(std::string& out, const std::vector<std::uint8_t>& bits, int width) {
  int end = width;
  while (end > 0 && bits[static_cast<std::size_t>(end - 1)] == 0) --end;
  int x = 0;
  while (x < end) {
    const std::uint8_t value = bits[static_cast<std::size_t>(x)];
    int run = 1;
    while (x + run < end && bits[static_cast<std::size_t>(x + run)] == value) ++run;
    AppendRun(out, static_cast<char>(63 + value), run);
    x += run;
  }
}

}  // namespace

std::string EncodeSixel(const std::vector<std::uint8_t>& pixels, int width, int height, const std::array<Rgb, 16>& palette) {
  std::string out = "\x1bP0;0;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const auto percent = [](std::uint8_t level) { return std::to_string((level * 100 + 127) / 255); };
    out += "#" + std::to_string(i) + ";2;" + percent(palette[i].r) + ";" + percent(palette[i].g) + ";" + percent(palette[i].b);
  }
  std::array<std::vector<std::uint8_t>, 16> bits;
  for (auto& colour : bits) colour.assign(static_cast<std::size_t>(width), 0);
  for (int top = 0; top < height; top += kBand) {
    std::array<bool, 16> present{};
    for (auto& colour : bits) std::fill(colour.begin(), colour.end(), 0);
    for (int row = 0; row < kBand && top + row < height; ++row) {
      const std::uint8_t* line = pixels.data() + static_cast<std::size_t>(top + row) * static_cast<std::size_t>(width);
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
      AppendColourLine(out, bits[colour], width);
    }
    if (top + kBand < height) out += '-';
  }
  out += "\x1b\\";
  return out;
}

void TerminalSixelPainter::Scale(const VisiblePicture& picture, int width, int height) {
  const ModeInfo& mode = picture.Mode();
  const std::uint8_t* source = picture.Image().pixels.data();
  if (width < mode.width || height < mode.height) {
    sampler_.Sample(source, mode.width, mode.height, width, height, scaled_);
    return;
  }
  scaled_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::vector<int> columns(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) columns[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<long>(x) * mode.width / width);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* line = source + static_cast<std::size_t>(static_cast<long>(y) * mode.height / height) * static_cast<std::size_t>(mode.width);
    std::uint8_t* out = scaled_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = 0; x < width; ++x) out[x] = line[columns[static_cast<std::size_t>(x)]];
  }
}

void TerminalSixelPainter::Paint(const VisiblePicture& picture, const CellBlock& block, int cellWidth, int cellHeight,
                                 std::string& out) {
  const std::uint64_t version = picture.Version();
  if (version == sentVersion_ && block == sentBlock_) return;  // a new mode or page is a new version
  sentVersion_ = version;
  sentBlock_ = block;
  const int width = block.columns * cellWidth;
  const int height = block.rows * cellHeight;
  Scale(picture, width, height);
  out += "\x1b[" + std::to_string(block.top + 1) + ";" + std::to_string(block.left + 1) + "H";
  out += EncodeSixel(scaled_, width, height, picture.Palette());
}

}  // namespace velmo
