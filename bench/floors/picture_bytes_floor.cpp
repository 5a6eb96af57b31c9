// The fewest sixel and kitty bytes for a picture's changed regions.
#include "floors/picture_bytes_floor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/page_image.h"
#include "floors/fewest_moves.h"
#include "snapshot/png_encoder.h"

namespace velmo::bench {
namespace {

// Prices the redrawing of a picture in bytes without building the terminal output. ChangedRegions
// turns two screens into boxes, and a box then goes to one of the two Region methods, each adding
// up a cursor move, the fixed framing and the image data. The sixel count is arithmetic over bands
// of six pixel rows, while the kitty count encodes a real PNG in memory and measures it. Nothing
// is kept between calls, so the order of the boxes does not matter.
constexpr int kBand = 6;
constexpr std::size_t kChunk = 4096;

// The repeat form is "!", the count and one character, so it wins from 4 on: a run of 3 costs 3
// either way, one of 4 costs 3 and one of 320 costs 5.
std::size_t RunBytes(int count) { return std::min<std::size_t>(static_cast<std::size_t>(count), 1 + DigitCount(count) + 1); }

// The bytes of one line of sixel characters, its trailing blanks left out.
std::size_t LineBytes(const std::vector<std::uint8_t>& characters) {
  // Blanks before the last inked character still count, since they advance the position.
  std::size_t end = characters.size();
  while (end > 0 && characters[end - 1] == 0) --end;
  std::size_t bytes = 0;
  for (std::size_t x = 0; x < end;) {
    std::size_t run = 1;
    while (x + run < end && characters[x + run] == characters[x]) ++run;
    bytes += RunBytes(static_cast<int>(run));
    x += run;
  }
  return bytes;
}

// From an unknown cursor only the CUP form is possible, so a box's price does not depend on what
// was sent before it.
std::size_t AbsoluteMove(int row, int column) { return FewestMoveBytes(-1, -1, row, column); }

std::string PngOf(const IndexedImage& image, const std::array<Rgb, 16>& palette) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = ::open_memstream(&buffer, &size);
  if (stream == nullptr) return {};
  EncodeIndexedPng(stream, image, palette);
  // The stream's buffer and size are settled only by a flush or close, so the string is built
  // after this; the buffer is then ours to free.
  std::fclose(stream);
  std::string png(buffer, size);
  std::free(buffer);
  return png;
}

}  // namespace

std::vector<PixelBox> ChangedRegions(const ScreenImage& before, const ScreenImage& now, int cellWidth, int cellHeight,
                                     bool cellAligned) {
  std::vector<PixelBox> regions;
  const auto width = static_cast<std::size_t>(now.width);
  // Rounded up so that a partly filled bottom cell row is compared too: 200 pixel rows in cells of
  // 16 give 13.
  const int cellRows = (now.height + cellHeight - 1) / cellHeight;
  bool open = false;
  for (int cellRow = 0; cellRow < cellRows; ++cellRow) {
    bool changed = false;
    for (int y = cellRow * cellHeight; y < std::min(now.height, (cellRow + 1) * cellHeight); ++y) {
      const std::uint8_t* a = before.pixels.data() + static_cast<std::size_t>(y) * width;
      const std::uint8_t* b = now.pixels.data() + static_cast<std::size_t>(y) * width;
      int first = 0;
      while (first < now.width && a[first] == b[first]) ++first;
      if (first == now.width) continue;
      // This scan needs no lower bound: the pixels at `first` differ, so it stops there at the
      // latest.
      int last = now.width - 1;
      while (a[last] == b[last]) --last;
      // `open` outlives the cell row, so touching rows share a box. In cells 16 high, changes at y
      // 5 and 20 give one box from 5 to 21; changes at y 5 and 40 give two, as the cell row
      // between them is unchanged.
      if (!open) regions.push_back(PixelBox{first, y, last + 1, y + 1});
      open = changed = true;
      PixelBox& box = regions.back();
      box.left = std::min(box.left, first);
      box.right = std::max(box.right, last + 1);
      box.bottom = y + 1;
    }
    if (!changed) open = false;
  }
  if (cellAligned) {
    // Only the top left corner moves: left 13 in cells 8 wide becomes 8, while right and bottom
    // stay at the last change.
    for (PixelBox& box : regions) {
      box.left -= box.left % cellWidth;
      box.top -= box.top % cellHeight;
    }
  }
  return regions;
}

std::size_t SixelBytesFloor::Region(const ScreenImage& image, const PixelBox& box, const std::array<Rgb, 16>& palette,
                                    int cellWidth, int cellHeight, int top, int left) const {
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  std::size_t bytes = AbsoluteMove(top + box.top / cellHeight, left + box.left / cellWidth);
  bytes += 3 + 5 + DigitCount(width) + 1 + DigitCount(height) + 2;  // ESC P q, "1;1;W;H, ST
  // `used` gathers colours over the whole region for the register definitions at the end;
  // `present` below starts again with each band.
  std::array<bool, 16> used{};
  std::array<std::vector<std::uint8_t>, 16> lines;
  int lastColour = -1;
  for (int bandTop = box.top; bandTop < box.bottom; bandTop += kBand) {
    for (auto& line : lines) line.assign(static_cast<std::size_t>(width), 0);
    std::array<bool, 16> present{};
    std::uint8_t solid = 0;
    for (int row = 0; row < kBand && bandTop + row < box.bottom; ++row) {
      solid |= static_cast<std::uint8_t>(1 << row);
      const std::uint8_t* pixels = image.pixels.data() + static_cast<std::size_t>(bandTop + row) * static_cast<std::size_t>(image.width);
      for (int x = 0; x < width; ++x) {
        const int colour = pixels[box.left + x] & 0x0F;
        // Bit `row` is the pixel that many rows below the band's top, so a colour in rows 0 and 2
        // of a column gives 5, and 0 means a blank.
        lines[static_cast<std::size_t>(colour)][static_cast<std::size_t>(x)] |= static_cast<std::uint8_t>(1 << row);
        present[static_cast<std::size_t>(colour)] = used[static_cast<std::size_t>(colour)] = true;
      }
    }
    // Each colour's line as it is; the ground, painted solid first, saves the most.
    std::size_t exact = 0;
    int lines_ = 0;
    std::size_t bestSaving = 0;
    int ground = -1;
    const std::size_t solidBytes = RunBytes(width);
    std::array<std::size_t, 16> lineBytes{};
    for (int colour = 0; colour < 16; ++colour) {
      if (!present[static_cast<std::size_t>(colour)]) continue;
      lineBytes[static_cast<std::size_t>(colour)] = LineBytes(lines[static_cast<std::size_t>(colour)]);
      exact += 1 + DigitCount(colour) + lineBytes[static_cast<std::size_t>(colour)];
      ++lines_;
      // At width 320 a solid line is 5 bytes, so a line of 90 saves 85. The min keeps the unsigned
      // difference from wrapping when the solid line is longer. A colour still selected from the
      // band before also saves its "#n".
      const std::size_t saving = lineBytes[static_cast<std::size_t>(colour)] - std::min(lineBytes[static_cast<std::size_t>(colour)], solidBytes) +
                                 (colour == lastColour ? 1 + DigitCount(colour) : 0);
      // The first colour present is taken even at a saving of 0, so `ground` is set for the choice
      // of `lastColour` below.
      if (ground < 0 || saving > bestSaving) {
        bestSaving = saving;
        ground = colour;
      }
    }
    (void)solid;
    bytes += exact - bestSaving + static_cast<std::size_t>(lines_ - 1);  // "$" between lines
    // Counted between bands only: a height of 14 has three bands and two of these.
    if (bandTop + kBand < box.bottom) bytes += 1;                         // "-"
    // The band's last line is the highest colour other than the ground, or the ground alone.
    lastColour = ground;
    for (int colour = 15; colour >= 0; --colour) {
      if (present[static_cast<std::size_t>(colour)] && colour != ground) {
        lastColour = colour;
        break;
      }
    }
  }
  for (int colour = 0; colour < 16; ++colour) {
    if (!used[static_cast<std::size_t>(colour)]) continue;
    const Rgb& rgb = palette[static_cast<std::size_t>(colour)];
    // Rounded to the nearest percent, as the digits are what is counted: level 255 gives 100,
    // three digits, and level 0 gives one.
    const auto percent = [](std::uint8_t level) { return DigitCount((level * 100 + 127) / 255); };
    // The form is "#n;2;r;g;b", the 3 being ";2;".
    bytes += 1 + DigitCount(colour) + 3 + percent(rgb.r) + 1 + percent(rgb.g) + 1 + percent(rgb.b);
  }
  return bytes;
}

std::size_t KittyBytesFloor::Region(const ScreenImage& image, const PixelBox& box, const std::array<Rgb, 16>& palette,
                                    int cellWidth, int cellHeight, int top, int left) const {
  IndexedImage region;
  region.width = box.right - box.left;
  region.height = box.bottom - box.top;
  for (int y = box.top; y < box.bottom; ++y) {
    const auto* row = image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
    region.pixels.insert(region.pixels.end(), row + box.left, row + box.right);
  }
  // Base64 writes 4 characters for each started group of 3 bytes: a PNG of 100 bytes becomes 136.
  const std::size_t payload = (PngOf(region, palette).size() + 2) / 3 * 4;
  // A payload of 5000 takes two chunks; the framing is paid for each, the keys below once.
  const std::size_t chunks = (payload + kChunk - 1) / kChunk;
  std::size_t bytes = AbsoluteMove(top + box.top / cellHeight, left + box.left / cellWidth);
  bytes += payload + chunks * (3 + 4 + 2);  // ESC _ G, m=n;, ST
  bytes += std::string("a=T,f=100,q=2,C=1,").size();
  // The move above rounds down to a cell and the remainder goes in a key: left 13 in cells 8 wide
  // is cell 1 and "X=5,", 4 bytes.
  if (box.left % cellWidth != 0) bytes += 3 + DigitCount(box.left % cellWidth);  // X=n,
  if (box.top % cellHeight != 0) bytes += 3 + DigitCount(box.top % cellHeight);
  return bytes;
}

}  // namespace velmo::bench
