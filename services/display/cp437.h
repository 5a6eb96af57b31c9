// Code page 437, the display's character set, as Unicode: for showing screen text on hosts.
#pragma once
#include <cstdint>

namespace velmo {

// Unicode character shown for `code`. 0x01..0x1F and 0x7F give the graphic symbols the
// display draws there (☺ ☻ ♥ ... ⌂), not control characters; 0x00 gives U+0000 (drawn blank).
char32_t Cp437ToUnicode(std::uint8_t code);

}  // namespace velmo
