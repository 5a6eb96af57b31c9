// Colour selection for terminals.
#include "hosts/terminal/painters/colours.h"

#include <array>
#include <limits>

#include "hosts/terminal/description/type.h"

namespace velmo {
namespace {

// Turns a palette colour into the parameter text of an SGR sequence. The depth is worked out first
// from the terminal's description, and it decides which input counts: the two deeper depths use
// the RGB value, the 8- and 16-colour ones only the palette index. A caller that has just a colour
// therefore goes through a nearest-entry search first. Nothing here keeps state between calls.
constexpr std::array<int, 6> kCubeLevels{0, 95, 135, 175, 215, 255};
constexpr std::array<int, 8> kAnsiOfPalette{0, 4, 2, 6, 1, 5, 3, 7};

int DistanceSquared(const Rgb& a, int r, int g, int b) {
  const int dr = a.r - r, dg = a.g - g, db = a.b - b;
  return dr * dr + dg * dg + db * db;
}

// The strict comparison keeps the lowest index on a tie; an exact match has distance 0, which no
// later entry can beat.
int NearestPaletteEntry(const Rgb& colour) {
  int best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (int i = 0; i < 16; ++i) {
    const Rgb& entry = kStandardPalette[static_cast<std::size_t>(i)];
    const int distance = DistanceSquared(colour, entry.r, entry.g, entry.b);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

}  // namespace

TerminalColourDepth DetectColourDepth(const char* colorTerm, const char* term) {
  return ColourDepthOf(DescribeTerminal(term, colorTerm, nullptr, nullptr));
}

std::string ColourParameters(TerminalColourDepth depth, const Rgb& rgb, bool background) {
  return ColourParameters(depth, NearestPaletteEntry(rgb), rgb, background);
}

// Counts between the steps round down: 88 colours are treated as 16, and 0 as 8.
TerminalColourDepth ColourDepthOf(const TerminalType& type) {
  if (type.directColour) return TerminalColourDepth::kTrueColour;
  if (type.colours >= 256) return TerminalColourDepth::k256;
  if (type.colours >= 16) return TerminalColourDepth::k16;
  return TerminalColourDepth::k8;
}

// The mask drops the bright bit, so 12 and 4 both look up entry 4 and give 1.
int AnsiColourOf(int index) { return kAnsiOfPalette[static_cast<std::size_t>(index & 7)]; }

int Nearest256(const Rgb& colour) {
  int best = 16;
  int bestDistance = std::numeric_limits<int>::max();
  for (int i = 0; i < 216; ++i) {
    const int r = kCubeLevels[static_cast<std::size_t>(i / 36)];
    const int g = kCubeLevels[static_cast<std::size_t>((i / 6) % 6)];
    const int b = kCubeLevels[static_cast<std::size_t>(i % 6)];
    const int distance = DistanceSquared(colour, r, g, b);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = 16 + i;
    }
  }
  // A grey wins only when strictly closer than the best cube colour. For (85,85,85) the cube
  // offers 95 at distance 300, the ramp 88 at distance 27, so the result is 232 + 8 = 240.
  for (int i = 0; i < 24; ++i) {
    const int level = 8 + 10 * i;
    const int distance = DistanceSquared(colour, level, level, level);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = 232 + i;
    }
  }
  return best;
}

std::string ColourParameters(TerminalColourDepth depth, int index, const Rgb& rgb, bool background) {
  const bool bright = (index & 8) != 0;
  const std::string ansi = std::to_string(AnsiColourOf(index));
  switch (depth) {
    case TerminalColourDepth::kTrueColour:
      return std::string(background ? "48;2;" : "38;2;") + std::to_string(rgb.r) + ";" + std::to_string(rgb.g) + ";" +
             std::to_string(rgb.b);
    case TerminalColourDepth::k256:
      return std::string(background ? "48;5;" : "38;5;") + std::to_string(Nearest256(rgb));
    case TerminalColourDepth::k16:
      if (background) return (bright ? "10" : "4") + ansi;
      return (bright ? "9" : "3") + ansi;
    case TerminalColourDepth::k8:
      if (background) return "4" + ansi;
      // The 22 undoes the bold of an earlier bright colour: index 12 gives "1;31", index 4
      // "22;31".
      return (bright ? "1;3" : "22;3") + ansi;
  }
  return {};
}

}  // namespace velmo
