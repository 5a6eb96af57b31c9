// kitty graphics: PNG in memory, base64 in chunks of 4096; the page is image 1, the changed
// regions over it images 2, 3, ...
#include "hosts/terminal/painters/kitty_painter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "display/page_image.h"
#include "display/visible_picture.h"
#include "hosts/terminal/painters/cursor_moves.h"
#include "snapshot/png_encoder.h"

namespace velmo {
namespace {

constexpr std::size_t kChunk = 4096;  // the protocol's largest payload per escape sequence
constexpr std::uint32_t kPageId = 1;
// Past this the ids start again from the page's, the whole page sent anew.
constexpr std::uint32_t kLastPatchId = 1U << 30;

// The screen pixels in `box` of the visible page with each pixel repeated `scaleX` times across
// and its rows repeated to `shownHeight`, as PictureRowOf says.
IndexedImage RegionImage(const IndexedImage& image, int scaleX, int shownHeight, const PixelBox& box) {
  IndexedImage region;
  region.width = box.right - box.left;
  region.height = box.bottom - box.top;
  region.pixels.resize(static_cast<std::size_t>(region.width) * static_cast<std::size_t>(region.height));
  std::uint8_t* to = region.pixels.data();
  for (int y = box.top; y < box.bottom; ++y) {
    const std::uint8_t* from =
        image.pixels.data() + static_cast<std::size_t>(PictureRowOf(y, image.height, shownHeight)) * static_cast<std::size_t>(image.width);
    for (int x = box.left; x < box.right; ++x) *to++ = from[x / scaleX];
  }
  return region;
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

// Transmits and shows `payload` as image `id` at the cursor, `keys` added to the first chunk; no
// replies (q=2), the cursor stays (C=1).
void AppendImage(const std::string& payload, std::uint32_t id, const std::string& keys, std::string& out) {
  for (std::size_t at = 0; at < payload.size(); at += kChunk) {
    out += "\x1b_G";
    if (at == 0) {
      out += "a=T,f=100,i=";
      AppendNumber(out, static_cast<int>(id));
      out += ",q=2,C=1,";
      out += keys;
    }
    out += at + kChunk >= payload.size() ? "m=0;" : "m=1;";
    out.append(payload, at, kChunk);
    out += "\x1b\\";
  }
}

bool Covers(const PixelBox& outer, const PixelBox& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right && outer.bottom >= inner.bottom;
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

void TerminalKittyPainter::Invalidate() {
  sent_ = false;
  patches_.clear();
  nextId_ = kPageId + 1;
}

void TerminalKittyPainter::SendWhole(const VisiblePicture& picture, const ScaledPicture& fit, std::string& out) {
  const IndexedImage& image = picture.Image();
  const std::string payload =
      Base64(PngOf(RegionImage(image, fit.scaleX, fit.height, PixelBox{0, 0, fit.width, fit.height}), picture.Palette()));
  if (payload.empty()) return;
  if (!patches_.empty()) AppendRemoval(out);
  patches_.clear();
  nextId_ = kPageId + 1;
  AppendCursorMove(CursorSpot{}, CursorSpot{fit.block.top, fit.block.left}, out);
  AppendImage(payload, kPageId, "", out);  // a new page 1 replaces the old one
  sent_ = true;
}

bool Meet(const PixelBox& a, const PixelBox& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The id a region's picture takes: that of the newest picture it covers whole, when no newer one
// still shown meets it (which the region's picture must stay under), so that sending it replaces
// that picture; else a new one.
std::uint32_t TerminalKittyPainter::IdFor(const PixelBox& box, const std::vector<Patch>& shown) {
  for (auto patch = patches_.rbegin(); patch != patches_.rend(); ++patch) {
    if (!Covers(box, patch->box)) continue;
    bool under = false;
    for (const Patch& other : shown) under = under || (other.id > patch->id && Meet(other.box, box));
    if (!under) return patch->id;
    break;
  }
  return nextId_++;
}

// False when the patches would hold more than the page (or their ids ran out): the page instead.
bool TerminalKittyPainter::SendPatches(const VisiblePicture& picture, const ScaledPicture& fit, std::string& out) {
  const IndexedImage& image = picture.Image();
  const std::vector<PixelBox> regions = ChangedRegions(sentPixels_, image.pixels, image.width, image.height, fit, false);
  std::vector<Patch> kept;  // the pictures no region covers whole
  long area = 0;
  for (const Patch& patch : patches_) {
    bool covered = false;
    for (const PixelBox& box : regions) covered = covered || Covers(box, patch.box);
    if (!covered) {
      kept.push_back(patch);
      area += patch.box.Area();
    }
  }
  for (const PixelBox& box : regions) area += box.Area();
  if (area > static_cast<long>(fit.width) * fit.height || nextId_ + regions.size() > kLastPatchId) return false;
  std::vector<Patch> sent;
  for (const PixelBox& box : regions) {
    const std::string payload = Base64(PngOf(RegionImage(image, fit.scaleX, fit.height, box), picture.Palette()));
    if (payload.empty()) return false;
    AppendCursorMove(CursorSpot{}, CursorSpot{fit.block.top + box.top / fit.cellHeight, fit.block.left + box.left / fit.cellWidth},
                     out);
    // The offset of its first pixel in its cell.
    std::string keys;
    if (box.left % fit.cellWidth != 0) {
      keys += "X=";
      AppendNumber(keys, box.left % fit.cellWidth);
      keys += ',';
    }
    if (box.top % fit.cellHeight != 0) {
      keys += "Y=";
      AppendNumber(keys, box.top % fit.cellHeight);
      keys += ',';
    }
    const std::uint32_t id = IdFor(box, kept);
    AppendImage(payload, id, keys, out);
    sent.push_back(Patch{id, box});
  }
  // Drawn over whole by a newer one and not replaced by it: freed in the terminal.
  for (const Patch& patch : patches_) {
    bool stillShown = false;
    for (const Patch& other : kept) stillShown = stillShown || other.id == patch.id;
    for (const Patch& other : sent) stillShown = stillShown || other.id == patch.id;
    if (stillShown) continue;
    out += "\x1b_Ga=d,d=I,i=";
    AppendNumber(out, static_cast<int>(patch.id));
    out += ",q=2\x1b\\";
  }
  // Oldest first: a reused id keeps its place among the others, under none that meets it.
  kept.insert(kept.end(), sent.begin(), sent.end());
  std::sort(kept.begin(), kept.end(), [](const Patch& a, const Patch& b) { return a.id < b.id; });
  patches_ = std::move(kept);
  return true;
}

void TerminalKittyPainter::Paint(const VisiblePicture& picture, const ScaledPicture& fit, std::string& out) {
  const std::uint64_t version = picture.Version();
  if (sent_ && version == sentVersion_ && fit == sentFit_) return;  // a new mode or page is a new version
  const IndexedImage& image = picture.Image();
  const bool whole = !sent_ || fit != sentFit_ || picture.Palette() != sentPalette_ || image.width != sentWidth_ ||
                     image.height != sentHeight_ || fit.cellWidth <= 0 || fit.cellHeight <= 0;
  const std::size_t start = out.size();
  if (whole || !SendPatches(picture, fit, out)) {
    out.resize(start);
    sent_ = false;
    SendWhole(picture, fit, out);
    if (!sent_) return;
  }
  sentVersion_ = version;
  sentFit_ = fit;
  sentPalette_ = picture.Palette();
  sentWidth_ = image.width;
  sentHeight_ = image.height;
  sentPixels_ = image.pixels;
}

}  // namespace velmo
