// The giflib calls behind GifStream. giflib writes through our output function, so a failed
// write keeps the system's errno; its own error codes are mapped onto the same reasons.
#include "recording/gif_stream.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace velmo {
namespace {

constexpr int kColourResolutionBits = 8;
constexpr int kBackgroundIndex = 0;
constexpr int kLongestDelay = 0xFFFF;

int WriteToFile(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* file = static_cast<ReplacementFile*>(gif->UserData);
  return file->Write(bytes, static_cast<std::size_t>(count)) ? count : 0;
}

struct MapFreer {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// The application extension that makes viewers play the frames in a loop for ever.
void PutLoopForever(GifFileType* gif, int& result) {
  static const char kApplication[] = "NETSCAPE2.0";
  const GifByteType loopForever[3] = {1, 0, 0};  // sub-block 1, loop count 0 (little-endian)
  result = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
  if (result == GIF_OK) result = EGifPutExtensionBlock(gif, 11, kApplication);
  if (result == GIF_OK) result = EGifPutExtensionBlock(gif, 3, loopForever);
  if (result == GIF_OK) result = EGifPutExtensionTrailer(gif);
}

}  // namespace

void GifStream::Closer::operator()(GifFileType* gif) const {
  int error = 0;
  EGifCloseFile(gif, &error);
}

GifStream::GifStream(ReplacementFile& file) : file_(file), line_(kFrameWidth) {
  int error = 0;
  gif_.reset(EGifOpen(&file_, WriteToFile, &error));
  if (!gif_) Fail(error);
}

GifStream::~GifStream() = default;

void GifStream::Fail(int gifError) const {
  if (gifError == E_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
  if (file_.Failure() != 0) throw GifWriteError(std::strerror(file_.Failure()));
  const char* text = GifErrorString(gifError);
  throw GifWriteError(text != nullptr ? text : "GIF error " + std::to_string(gifError));
}

void GifStream::Check(int result) const {
  if (result != GIF_OK) Fail(gif_->Error);
}

void GifStream::Begin(int width, int height, const std::array<Rgb, 16>& palette) {
  std::array<GifColorType, 16> colours{};
  std::transform(palette.begin(), palette.end(), colours.begin(),
                 [](const Rgb& c) { return GifColorType{c.r, c.g, c.b}; });
  const std::unique_ptr<ColorMapObject, MapFreer> map(GifMakeMapObject(16, colours.data()));
  if (!map) throw std::bad_alloc();
  EGifSetGifVersion(gif_.get(), true);  // GIF89a: frame delays, transparency, the loop
  Check(EGifPutScreenDesc(gif_.get(), width, height, kColourResolutionBits, kBackgroundIndex, map.get()));
  int result = GIF_OK;
  PutLoopForever(gif_.get(), result);
  Check(result);
}

// A GIF frame stays at most kLongestDelay hundredths (11 minutes); a longer stay goes on in
// frames of one pixel that change nothing, the patch's first pixel painted again.
void GifStream::PutFrame(const FramePatch& patch, int delayHundredths) {
  long remaining = std::max(delayHundredths, 0);
  PutImage(patch.rect, patch.pixels.data(), patch.transparent, static_cast<int>(std::min<long>(remaining, kLongestDelay)));
  const FrameRect first{patch.rect.left, patch.rect.top, 1, 1};
  for (remaining -= kLongestDelay; remaining > 0; remaining -= kLongestDelay) {
    PutImage(first, patch.pixels.data(), patch.transparent, static_cast<int>(std::min<long>(remaining, kLongestDelay)));
  }
}

// `pixels` holds rect.width pixels a row, row after row.
void GifStream::PutImage(const FrameRect& rect, const std::uint8_t* pixels, std::optional<std::uint8_t> transparent,
                         int delayHundredths) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;  // the next frame paints over this one
  control.UserInputFlag = false;
  control.DelayTime = delayHundredths;
  control.TransparentColor = transparent ? *transparent : NO_TRANSPARENT_COLOR;
  GifByteType extension[4] = {};
  const auto length = static_cast<int>(EGifGCBToExtension(&control, extension));
  Check(EGifPutExtension(gif_.get(), GRAPHICS_EXT_FUNC_CODE, length, extension));
  Check(EGifPutImageDesc(gif_.get(), rect.left, rect.top, rect.width, rect.height, false, nullptr));
  for (int y = 0; y < rect.height; ++y) {
    const std::uint8_t* start = pixels + static_cast<std::ptrdiff_t>(y) * rect.width;
    std::copy(start, start + rect.width, line_.begin());
    Check(EGifPutLine(gif_.get(), line_.data(), rect.width));
  }
}

void GifStream::Close() {
  int error = 0;
  // giflib does not look at the trailer's write: the file keeps that failure for its commit.
  if (EGifCloseFile(gif_.release(), &error) != GIF_OK) Fail(error);
}

}  // namespace velmo
