// Signed 16-bit arithmetic that wraps, as the programs' integer variables compute.
#pragma once

#include "basic_types.h"

namespace velmo3 {

// a + b in 16 bits, wrapping past 32767 to -32768 and below -32768 to 32767.
inline velmo::Int16 Wrap16(int value) { return static_cast<velmo::Int16>(value); }

}  // namespace velmo3
