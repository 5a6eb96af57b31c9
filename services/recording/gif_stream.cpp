// The giflib calls behind GifStream.
#include "recording/gif_stream.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace velmo {
namespace {

constexpr int kColourResolutionBits = 8;
constexpr int kBackgroundIndex = 0;
constexpr int kLongestDelay = 0xFFFF;

std::string Reason(int error) {
  const char* text = GifErrorString(error);
  return text != nullptr ? text : "GIF error " + std::to_string(error);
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

GifStream::GifStream(const std::string& path) {
  // Opened here rather than by giflib, which would make the file readable by its owner only.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor < 0) throw GifWriteError(std::strerror(errno));
  int error = 0;
  gif_.reset(EGifOpenFileHandle(descriptor, &error));
  if (!gif_) {
    ::close(descriptor);
    throw GifWriteError(Reason(error));
  }
}

GifStream::~GifStream() = default;

void GifStream::Check(int result) const {
  if (result != GIF_OK) throw GifWriteError(Reason(gif_->Error));
}

void GifStream::Begin(int width, int height, const std::array<Rgb, 16>& palette) {
  std::array<GifColorType, 16> colours{};
  std::transform(palette.begin(), palette.end(), colours.begin(),
                 [](const Rgb& c) { return GifColorType{c.r, c.g, c.b}; });
  const std::unique_ptr<ColorMapObject, MapFreer> map(GifMakeMapObject(16, colours.data()));
  if (!map) throw GifWriteError(Reason(E_GIF_ERR_NOT_ENOUGH_MEM));
  EGifSetGifVersion(gif_.get(), true);  // GIF89a: frame delays, transparency, the loop
  Check(EGifPutScreenDesc(gif_.get(), width, height, kColourResolutionBits, kBackgroundIndex, map.get()));
  int result = GIF_OK;
  PutLoopForever(gif_.get(), result);
  Check(result);
}

void GifStream::PutFrame(const FramePatch& patch, int delayHundredths) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;  // the next frame paints over this one
  control.UserInputFlag = false;
  control.DelayTime = std::clamp(delayHundredths, 0, kLongestDelay);
  control.TransparentColor = patch.transparent ? *patch.transparent : NO_TRANSPARENT_COLOR;
  GifByteType extension[4] = {};
  const auto length = static_cast<int>(EGifGCBToExtension(&control, extension));
  Check(EGifPutExtension(gif_.get(), GRAPHICS_EXT_FUNC_CODE, length, extension));
  const FrameRect& rect = patch.rect;
  Check(EGifPutImageDesc(gif_.get(), rect.left, rect.top, rect.width, rect.height, false, nullptr));
  // giflib masks the pixels of each line in place, so it gets a copy.
  std::vector<GifPixelType> line(static_cast<std::size_t>(rect.width));
  for (int y = 0; y < rect.height; ++y) {
    const auto start = patch.pixels.begin() + static_cast<std::ptrdiff_t>(y) * rect.width;
    std::copy(start, start + rect.width, line.begin());
    Check(EGifPutLine(gif_.get(), line.data(), rect.width));
  }
}

void GifStream::Close() {
  int error = 0;
  const int result = EGifCloseFile(gif_.release(), &error);
  if (result != GIF_OK) throw GifWriteError(Reason(error));
}

}  // namespace velmo
