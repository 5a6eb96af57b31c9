// Argument checks shared by the screen operations: each failure ends the program through the
// error ending with its message.
#pragma once

#include "basic_types.h"
#include "display/display.h"
#include "operation_entry.h"

namespace velmo {

inline void Require(bool condition, const char* errorText = message::kIllegalFunctionCall) {
  if (!condition) FailOperation(errorText);
}

inline void RequireGraphicsMode(const Display& display) { Require(display.Mode().IsGraphics()); }

inline void RequireColour(Int16 colour) { Require(colour >= 0 && colour <= 15); }

// A single converted to a 16-bit integer; out of range (or not a number) is "Overflow".
inline Int16 SingleToInt16(Single value) {
  const double rounded = RoundHalfEven(static_cast<double>(value));
  Require(rounded >= -32768.0 && rounded <= 32767.0, message::kOverflow);
  return static_cast<Int16>(rounded);
}

}  // namespace velmo
