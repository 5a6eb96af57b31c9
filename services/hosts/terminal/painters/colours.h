// How palette colours are written to a terminal: 24-bit where it says it has it, the nearest
// entry of the 256-colour set where it has that, and in 16- and 8-colour terminals the ANSI
// colour that is the palette entry itself.
#pragma once

#include <string>

#include "display/palette.h"

namespace velmo {

struct TerminalType;

// k8: only SGR 30-37/40-47, a bright foreground is bold; k16: 90-97/100-107 too.
enum class TerminalColourDepth { k8, k16, k256, kTrueColour };

// 24-bit when COLORTERM or the database says so; else from the database's colour count (8 where
// it gives none).
TerminalColourDepth ColourDepthOf(const TerminalType& type);

// The SGR parameters ("38;2;r;g;b", "48;5;n", "1;34", ...) selecting palette entry `index`,
// of colour `rgb`, as fore- or background. With 8 colours a bright background cannot be had:
// it is its dark half (the caller keeps a bright colour in the foreground where it can), and a
// foreground's parameters always set or clear bold.
std::string ColourParameters(TerminalColourDepth depth, int index, const Rgb& rgb, bool background);

// The same by colour alone, for painters that know only the colour: the palette entry of that
// colour (the standard palette's), else the nearest.
std::string ColourParameters(TerminalColourDepth depth, const Rgb& rgb, bool background);
// ColourDepthOf the terminal these name.
TerminalColourDepth DetectColourDepth(const char* colorTerm, const char* term);

// Nearest index of the xterm 256-colour set (cube and grey ramp only; 0..15 vary by terminal).
int Nearest256(const Rgb& colour);

// The ANSI colour number (0..7: black, red, green, yellow, blue, magenta, cyan, white) of the
// palette's entry `index` (its low three bits; the palette's order is black, blue, green, cyan,
// red, magenta, brown, grey).
int AnsiColourOf(int index);

}  // namespace velmo
