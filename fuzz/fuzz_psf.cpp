// Fuzz target for velmo-font's PSF reader (versions 1 and 2, with and without a Unicode table):
// arbitrary bytes read as a PSF font and built into a font file. A ToolError is a normal
// outcome; a crash or a sanitizer report is a fault.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cpu_time_limit.h"
#include "fuzz_source_font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const velmo_fuzz::CpuTimeLimit limit;
  const std::vector<std::uint8_t> bytes(data, data + size);
  velmo_font::ReadAndBuild([&bytes] { return velmo_font::ParsePsf(bytes, "fuzz.psf"); });
  return 0;
}
