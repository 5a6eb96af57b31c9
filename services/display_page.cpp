// Page memory placed half a 4 KiB page apart from the page allocated before it.
#include "display_page.h"

#include <atomic>
#include <cstring>

namespace velmo {
namespace {

std::atomic<unsigned> allocationCount{0};

}  // namespace

PixelBuffer::PixelBuffer(std::size_t size)
    : block_(static_cast<std::uint8_t*>(::operator new[](size + kStagger, kAlignment))),
      offset_((allocationCount.fetch_add(1, std::memory_order_relaxed) % 2) * kStagger),
      size_(size) {
  std::memset(data(), 0, size_);
}

}  // namespace velmo
