// One page of display memory: text cells, and in graphics modes one colour index per pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace velmo {

struct TextCell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;  // blink << 7 | background << 4 | foreground
  friend bool operator==(const TextCell&, const TextCell&) = default;
};

// Pixel storage aligned to a 4 KiB boundary: two pages whose addresses differ by a few bytes
// modulo 4 KiB make a page copy several times slower (store-to-load aliasing).
class PixelBuffer {
 public:
  PixelBuffer() = default;
  explicit PixelBuffer(std::size_t size);
  [[nodiscard]] std::uint8_t* data() { return bytes_.get(); }
  [[nodiscard]] const std::uint8_t* data() const { return bytes_.get(); }
  [[nodiscard]] std::size_t size() const { return size_; }

 private:
  struct AlignedDelete {
    void operator()(std::uint8_t* bytes) const { ::operator delete[](bytes, kAlignment); }
  };
  static constexpr std::align_val_t kAlignment{4096};
  std::unique_ptr<std::uint8_t[], AlignedDelete> bytes_;
  std::size_t size_ = 0;
};

struct DisplayPage {
  // Text mode: the screen's cells. Graphics modes: the character last printed into each cell
  // since the last clear, with its foreground colour as attribute ({' ', 0} where none was).
  std::vector<TextCell> cells;
  PixelBuffer pixels;  // graphics modes only, row after row
  // Bumped by every change; rowVersions holds the version that last touched each pixel row
  // (text mode: each cell row), so a host can redraw only what changed.
  std::uint64_t version = 1;
  std::vector<std::uint64_t> rowVersions;
  // Graphics modes: for each pixel row, its version when it was last found or made all colour 0.
  // A row whose version still equals it is black without being read, so clearing or copying a
  // mostly black page reads only the rows drawn on since.
  std::vector<std::uint64_t> blackRowVersions;
};

}  // namespace velmo
