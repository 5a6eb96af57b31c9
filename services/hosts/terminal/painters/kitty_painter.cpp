// kitty graphics: PNG in memory, base64 in chunks of 4096, one image id replaced frame by frame.
#include "hosts/terminal/painters/kitty_painter.h"

#include <cstdio>
#include <cstdlib>

#include "display/visible_picture.h"
#include "display/page_image.h"
#include "snapshot/png_encoder.h"

namespace velmo {
namespace {

constexpr std::size_t kChunk = 4096;  // the protocol's largest payload per escape sequence

// The visible page with each pixel repeated `scaleX` times across and its rows repeated to
// `shownHeight`, as PictureRowOf says.
IndexedImage ScaledImage(const IndexedImage& image, int scaleX, int shownHeight) {
  if (scaleX == 1 && shownHeight == image.height) return image;
  IndexedImage scaled;
  scaled.width = image.width * scaleX;
  scaled.height = shownHeight;
  scaled.pixels.resize(static_cast<std::size_t>(scaled.width) * static_cast<std::size_t>(scaled.height));
  for (int y = 0; y < scaled.height; ++y) {
    const std::uint8_t* from =
        image.pixels.data() + static_cast<std::size_t>(PictureRowOf(y, image.height, shownHeight)) * static_cast<std::size_t>(image.width);
    std::uint8_t* to = scaled.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(scaled.width);
    for (int x = 0; x < scaled.width; ++x) to[x] = from[x / scaleX];
  }
  return scaled;
}

// The PNG of an image, encoded into memory.
std::string PngOf(const IndexedImage& image, const std::array<Rgb, 16>& palette) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = ::open_memstream(&buffer, &size);
  if (stream == nullptr) return {};
  const bool encoded = EncodeIndexedPng(stream, image, palette);
  std::fclose(stream);
  std::string png = encoded ? std::string(buffer, size) : std::string();
  std::free(buffer);
  return png;
}

}  // namespace

std::string Base64(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    const std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                                (left > 1 ? static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 : 0U) |
                                (left > 2 ? static_cast<unsigned char>(bytes[i + 2]) : 0U);
    out += kDigits[group >> 18 & 63];
    out += kDigits[group >> 12 & 63];
    out += left > 1 ? kDigits[group >> 6 & 63] : '=';
    out += left > 2 ? kDigits[group & 63] : '=';
  }
  return out;
}

void TerminalKittyPainter::AppendRemoval(std::string& out) { out += "\x1b_Ga=d,d=A,q=2\x1b\\"; }

void TerminalKittyPainter::Paint(const VisiblePicture& picture, const ScaledPicture& fit, std::string& out) {
  const std::uint64_t version = picture.Version();
  if (version == sentVersion_ && fit == sentFit_) return;  // a new mode or page is a new version
  const std::string payload = Base64(PngOf(ScaledImage(picture.Image(), fit.scaleX, fit.height), picture.Palette()));
  if (payload.empty()) return;
  sentVersion_ = version;
  sentFit_ = fit;
  out += "\x1b[" + std::to_string(fit.block.top + 1) + ";" + std::to_string(fit.block.left + 1) + "H";
  // Transmit and place image 1 in its own pixels; no replies (q=2), the cursor stays (C=1).
  for (std::size_t at = 0; at < payload.size(); at += kChunk) {
    const bool last = at + kChunk >= payload.size();
    out += "\x1b_G";
    if (at == 0) out += "a=T,f=100,t=d,i=1,p=1,q=2,C=1,";
    out += last ? "m=0;" : "m=1;";
    out.append(payload, at, kChunk);
    out += "\x1b\\";
  }
}

}  // namespace velmo
