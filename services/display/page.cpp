// Aligned allocation of page memory.
#include "display/page.h"

#include <cstring>

namespace velmo {

PixelBuffer::PixelBuffer(std::size_t size)
    : bytes_(static_cast<std::uint8_t*>(::operator new[](size, kAlignment))), size_(size) {
  std::memset(bytes_.get(), 0, size_);
}

}  // namespace velmo
