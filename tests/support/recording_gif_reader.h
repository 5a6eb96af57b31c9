// Reads a recording back with giflib's DGifSlurp for the recording tests: the screen, the
// palette, each frame's rectangle, delay and transparency, and the pictures the frames add up to.
#pragma once

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/page_image.h"
#include "display/palette.h"
#include "recording/frame_canvas.h"
#include "reference_values.h"

namespace velmo::testing {

struct GifFrameRead {
  FrameRect rect;
  int delayHundredths = 0;
  int transparent = NO_TRANSPARENT_COLOR;
  int disposal = DISPOSAL_UNSPECIFIED;
  std::vector<std::uint8_t> pixels;
};

struct GifRead {
  bool ok = false;
  int width = 0;
  int height = 0;
  std::vector<Rgb> palette;
  bool loopsForever = false;
  std::vector<GifFrameRead> frames;
};

inline bool IsLoopForever(const SavedImage& image) {
  for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
    const ExtensionBlock& application = image.ExtensionBlocks[i];
    const ExtensionBlock& data = image.ExtensionBlocks[i + 1];
    if (application.Function == APPLICATION_EXT_FUNC_CODE && application.ByteCount == 11 &&
        std::string(reinterpret_cast<const char*>(application.Bytes), 11) == "NETSCAPE2.0" &&
        data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0) {
      return true;
    }
  }
  return false;
}

// Fails the test (and returns ok false) when the file is no readable GIF; fails it too unless the
// palette is the VGA's 16 default colours and every frame lies on the screen, its pixels indexing
// that palette.
inline GifRead ReadGif(const std::string& path) {
  GifRead read;
  int error = 0;
  struct Closer {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
  };
  std::unique_ptr<GifFileType, Closer> gif(DGifOpenFileName(path.c_str(), &error));
  if (!gif) {
    ADD_FAILURE() << path << ": " << GifErrorString(error);
    return read;
  }
  if (DGifSlurp(gif.get()) != GIF_OK) {
    ADD_FAILURE() << path << ": " << GifErrorString(gif->Error);
    return read;
  }
  read.width = gif->SWidth;
  read.height = gif->SHeight;
  if (gif->SColorMap != nullptr) {
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
      const GifColorType& c = gif->SColorMap->Colors[i];
      read.palette.push_back(Rgb{c.Red, c.Green, c.Blue});
    }
  }
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    if (i == 0) read.loopsForever = IsLoopForever(image);
    GifFrameRead frame;
    const GifImageDesc& desc = image.ImageDesc;
    frame.rect = FrameRect{desc.Left, desc.Top, desc.Width, desc.Height};
    GraphicsControlBlock control{};
    if (DGifSavedExtensionToGCB(gif.get(), i, &control) == GIF_OK) {
      frame.delayHundredths = control.DelayTime;
      frame.transparent = control.TransparentColor;
      frame.disposal = control.DisposalMode;
    }
    frame.pixels.assign(image.RasterBits, image.RasterBits + desc.Width * desc.Height);
    EXPECT_TRUE(desc.Left >= 0 && desc.Top >= 0 && desc.Width > 0 && desc.Height > 0 &&
                desc.Left + desc.Width <= read.width && desc.Top + desc.Height <= read.height)
        << path << ": frame " << i << " at " << desc.Left << "," << desc.Top << " of " << desc.Width << "x" << desc.Height;
    EXPECT_TRUE(frame.disposal == DISPOSE_DO_NOT || frame.disposal == DISPOSE_PREVIOUS)
        << path << ": frame " << i << " is disposed of by " << frame.disposal
        << ", not kept or put back to what it was painted on";
    for (const std::uint8_t pixel : frame.pixels) {
      if (pixel > 15 && pixel != frame.transparent) {
        ADD_FAILURE() << path << ": frame " << i << " has colour index " << int{pixel};
        break;
      }
    }
    read.frames.push_back(std::move(frame));
  }
  EXPECT_EQ(read.palette, std::vector<Rgb>(kVgaDefaultPalette.begin(), kVgaDefaultPalette.end())) << path;
  read.ok = true;
  return read;
}

// Paints `frame` over `picture`, its transparent pixels leaving what was there.
inline void PaintFrame(const GifRead& gif, const GifFrameRead& frame, IndexedImage& picture) {
  for (int y = 0; y < frame.rect.height; ++y) {
    for (int x = 0; x < frame.rect.width; ++x) {
      const std::uint8_t pixel = frame.pixels[static_cast<std::size_t>(y * frame.rect.width + x)];
      if (pixel == frame.transparent) continue;
      picture.pixels[static_cast<std::size_t>((frame.rect.top + y) * gif.width + frame.rect.left + x)] = pixel;
    }
  }
}

// Every picture a viewer shows, one per frame: each frame painted over what the one before left,
// which is that frame, or what it was painted on when it is disposed of by putting that back.
inline std::vector<IndexedImage> EveryPicture(const GifRead& gif) {
  std::vector<IndexedImage> pictures;
  IndexedImage canvas{gif.width, gif.height, std::vector<std::uint8_t>(static_cast<std::size_t>(gif.width * gif.height), 0)};
  for (const GifFrameRead& frame : gif.frames) {
    IndexedImage shown = canvas;
    PaintFrame(gif, frame, shown);
    if (frame.disposal != DISPOSE_PREVIOUS) canvas = shown;
    pictures.push_back(std::move(shown));
  }
  return pictures;
}

// The picture on the screen once frames 0 to `last` are shown.
inline IndexedImage ComposeFrames(const GifRead& gif, std::size_t last) {
  IndexedImage canvas{gif.width, gif.height, std::vector<std::uint8_t>(static_cast<std::size_t>(gif.width * gif.height), 0)};
  for (std::size_t i = 0; i < last && i < gif.frames.size(); ++i) {
    // A frame put back when it is done leaves the picture as it was.
    if (gif.frames[i].disposal != DISPOSE_PREVIOUS) PaintFrame(gif, gif.frames[i], canvas);
  }
  if (last < gif.frames.size()) PaintFrame(gif, gif.frames[last], canvas);
  return canvas;
}

}  // namespace velmo::testing
