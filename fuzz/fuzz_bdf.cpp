// Fuzz target for velmo-font's BDF reader: arbitrary text read as a BDF font and built into a
// font file. A ToolError is a normal outcome; a crash or a sanitizer report is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cpu_time_limit.h"
#include "fuzz_source_font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const velmo_fuzz::CpuTimeLimit limit;
  const std::string text(reinterpret_cast<const char*>(data), size);
  velmo_font::ReadAndBuild([&text] { return velmo_font::ParseBdf(text, "fuzz.bdf"); });
  return 0;
}
