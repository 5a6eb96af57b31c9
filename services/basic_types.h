// The value types the programs compute with: the 16-bit integers and singles of the period
// language, with its rounding rule for converting a floating-point value to an integer.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace velmo {

using Int16 = std::int16_t;
using Single = float;

static_assert(std::numeric_limits<Single>::is_iec559 && sizeof(Single) == 4,
              "Single must be a 32-bit IEEE binary floating-point number");

// Nearest integer, halves to the even one (the rounding of every float-to-integer conversion).
inline double RoundHalfEven(double value) { return std::nearbyint(value); }

// Integer arithmetic in 16 bits: past 32767 it wraps to -32768, below -32768 to 32767.
inline Int16 Wrap16(std::int64_t value) { return static_cast<Int16>(value); }

// Converts to a 16-bit integer the way an assignment does: rounded half to even, then wrapped.
inline Int16 ToInt16(double value) { return Wrap16(static_cast<std::int64_t>(RoundHalfEven(value))); }

}  // namespace velmo
