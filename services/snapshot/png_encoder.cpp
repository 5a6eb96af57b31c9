// The indexed PNG encoder of the snapshots, on libpng. libpng says nothing on standard error: a
// failure is the encoder's false with the errno of the write that failed, and a lack of memory
// is std::bad_alloc, as anywhere else.
#include "snapshot/png_encoder.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace velmo {
namespace {

struct EncoderState {
  bool outOfMemory = false;
  int writeError = 0;  // errno when libpng gave up
};

[[noreturn]] void OnError(png_structp png, png_const_charp) {
  static_cast<EncoderState*>(png_get_error_ptr(png))->writeError = errno;
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

png_voidp Allocate(png_structp png, png_alloc_size_t size) {
  void* memory = std::malloc(size);
  if (memory == nullptr) static_cast<EncoderState*>(png_get_mem_ptr(png))->outOfMemory = true;
  return memory;
}

void Free(png_structp, png_voidp memory) { std::free(memory); }

// libpng reports errors by longjmp; nothing in this function needs unwinding.
bool Encode(std::FILE* file, const IndexedImage& image, const std::array<Rgb, 16>& palette, EncoderState& state) {
  png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning, &state,
                                              Allocate, Free);
  if (png == nullptr) {
    state.outOfMemory = true;
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return false;
  }
  png_init_io(png, file);
  // Pictures of a few flat colours: the best level costs little more time and makes them smaller.
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colours[16];
  for (int i = 0; i < 16; ++i) {
    const Rgb colour = palette[static_cast<std::size_t>(i)];
    colours[i] = png_color{colour.r, colour.g, colour.b};
  }
  png_set_PLTE(png, info, colours, 16);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, image.pixels.data() + static_cast<std::size_t>(y * image.width));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool EncodeIndexedPng(std::FILE* file, const IndexedImage& image, const std::array<Rgb, 16>& palette) {
  EncoderState state;
  if (Encode(file, image, palette, state)) return true;
  if (state.outOfMemory) throw std::bad_alloc();
  errno = state.writeError;
  return false;
}

}  // namespace velmo
