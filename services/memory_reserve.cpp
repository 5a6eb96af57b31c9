// The reserve is address space only (mapped without access, so it costs no memory): what an
// address-space limit counts, and what the ending then gets back.
#include "memory_reserve.h"

#include <cstddef>

#ifndef __EMSCRIPTEN__
#include <sys/mman.h>
#endif

namespace velmo {
namespace {

#ifndef __EMSCRIPTEN__
constexpr std::size_t kReserveBytes = std::size_t{4} << 20;
constexpr std::size_t kStackBytes = std::size_t{256} << 10;

void* reserve = nullptr;

// Touches kStackBytes of stack below this frame; the probe mapping made just before proves that
// the address space for it is there, so the growth cannot fail.
[[gnu::noinline]] void GrowStack() {
  unsigned char depth[kStackBytes];
  for (std::size_t i = 0; i < kStackBytes; i += 4096) static_cast<volatile unsigned char*>(depth)[i] = 0;
  static_cast<volatile unsigned char*>(depth)[kStackBytes - 1] = 0;
}

void* MapAddressSpace(std::size_t bytes) {
  void* mapped = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return mapped == MAP_FAILED ? nullptr : mapped;
}
#endif

}  // namespace

bool ReserveMemoryForEndings() {
#ifndef __EMSCRIPTEN__  // the browser has no address-space limit to meet
  if (reserve != nullptr) return true;
  void* probe = MapAddressSpace(kStackBytes);
  if (probe == nullptr) return false;
  ::munmap(probe, kStackBytes);
  GrowStack();
  reserve = MapAddressSpace(kReserveBytes);
  return reserve != nullptr;
#else
  return true;
#endif
}

void ReleaseMemoryReserve() {
#ifndef __EMSCRIPTEN__
  if (reserve != nullptr) ::munmap(reserve, kReserveBytes);
  reserve = nullptr;
#endif
}

}  // namespace velmo
