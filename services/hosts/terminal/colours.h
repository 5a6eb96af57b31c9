// How palette colours are written to a terminal: 24-bit where it says it has it, else the
// nearest entry of the 256- or 16-colour set.
#pragma once

#include <string>

#include "display/palette.h"

namespace velmo {

enum class TerminalColourDepth { k16, k256, kTrueColour };

// From COLORTERM and TERM, as terminals announce themselves.
TerminalColourDepth DetectColourDepth(const char* colorTerm, const char* term);

// The SGR parameters ("38;2;r;g;b", "48;5;n", ...) selecting `colour` as fore- or background.
std::string ColourParameters(TerminalColourDepth depth, const Rgb& colour, bool background);

// Nearest index of the xterm 256-colour set (cube and grey ramp only; 0..15 vary by terminal).
int Nearest256(const Rgb& colour);

}  // namespace velmo
