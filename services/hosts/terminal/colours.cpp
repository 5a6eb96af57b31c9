// Colour selection for terminals.
#include "hosts/terminal/colours.h"

#include <array>
#include <cstring>
#include <limits>

namespace velmo {
namespace {

// Turns a palette colour into the SGR parameters for a terminal, at a depth chosen from what the
// terminal announces. At 24 bits the channels pass through unchanged; otherwise the smallest
// squared RGB distance picks an entry of the smaller set. No state is kept, so each call searches
// anew.
constexpr std::array<int, 6> kCubeLevels{0, 95, 135, 175, 215, 255};

int DistanceSquared(const Rgb& a, int r, int g, int b) {
  const int dr = a.r - r, dg = a.g - g, db = a.b - b;
  // At most 195075 for 8-bit channels, so an int holds it; the root is not needed to compare
  // distances.
  return dr * dr + dg * dg + db * db;
}

// The 16 ANSI colours in their usual order (black, red, green, yellow, blue, ...), nearest by
// the conventional xterm values.
int Nearest16(const Rgb& colour) {
  static constexpr std::array<Rgb, 16> kAnsi{{
      {0, 0, 0},       {205, 0, 0},   {0, 205, 0},   {205, 205, 0},
      {0, 0, 238},     {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
      {127, 127, 127}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
      {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
  }};
  int best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (int i = 0; i < 16; ++i) {
    const Rgb& ansi = kAnsi[static_cast<std::size_t>(i)];
    const int distance = DistanceSquared(colour, ansi.r, ansi.g, ansi.b);
    // Strictly less, so the lower index wins a tie.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

}  // namespace

TerminalColourDepth DetectColourDepth(const char* colorTerm, const char* term) {
  // Tested before TERM, so "truecolor" wins even over a 256color name. Other values fall through
  // to TERM, and null pointers are skipped.
  if (colorTerm != nullptr && (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0)) {
    return TerminalColourDepth::kTrueColour;
  }
  if (term != nullptr && std::strstr(term, "256color") != nullptr) return TerminalColourDepth::k256;
  return TerminalColourDepth::k16;
}

int Nearest256(const Rgb& colour) {
  int best = 16;
  int bestDistance = std::numeric_limits<int>::max();
  for (int i = 0; i < 216; ++i) {
    // The index is read as three base-6 digits, red first: 137 gives 3, 4, 5, hence levels 175,
    // 215, 255 and entry 153.
    const int r = kCubeLevels[static_cast<std::size_t>(i / 36)];
    const int g = kCubeLevels[static_cast<std::size_t>((i / 6) % 6)];
    const int b = kCubeLevels[static_cast<std::size_t>(i % 6)];
    const int distance = DistanceSquared(colour, r, g, b);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = 16 + i;
    }
  }
  // The cube's best distance carries over, so a grey must be strictly nearer: 128, 128, 128 moves
  // to entry 244, while white stays at the cube's 231.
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

std::string ColourParameters(TerminalColourDepth depth, const Rgb& colour, bool background) {
  switch (depth) {
    case TerminalColourDepth::kTrueColour:
      return std::string(background ? "48;2;" : "38;2;") + std::to_string(colour.r) + ";" +
             std::to_string(colour.g) + ";" + std::to_string(colour.b);
    case TerminalColourDepth::k256:
      return std::string(background ? "48;5;" : "38;5;") + std::to_string(Nearest256(colour));
    case TerminalColourDepth::k16: {
      const int ansi = Nearest16(colour);
      // Indices 8 to 15 have their own bright ranges: 1 gives 31 or 41, and 9 gives 91 or 101.
      const int base = background ? (ansi < 8 ? 40 : 100) : (ansi < 8 ? 30 : 90);
      return std::to_string(base + ansi % 8);
    }
  }
  return {};
}

}  // namespace velmo
