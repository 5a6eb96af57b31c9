// Values the tests take from outside the code they test, written out once: the adapter's 16
// colours and the programs' documented messages. Each says where it comes from.
#pragma once

#include <array>

#include "display/palette.h"

namespace velmo::testing {

// The VGA's hardware reference: the DAC's default values for the 16-colour modes, 6-bit levels
// 0x00, 0x15, 0x2A and 0x3F, shown here in 8 bits (a level times 255 / 63). Colour 6 is brown:
// its green is the low level 0x15, not 0x2A.
inline constexpr std::array<Rgb, 16> kVgaDefaultPalette{{
    {0, 0, 0},        // 0 black
    {0, 0, 170},      // 1 blue
    {0, 170, 0},      // 2 green
    {0, 170, 170},    // 3 cyan
    {170, 0, 0},      // 4 red
    {170, 0, 170},    // 5 magenta
    {170, 85, 0},     // 6 brown
    {170, 170, 170},  // 7 light grey
    {85, 85, 85},     // 8 dark grey
    {85, 85, 255},    // 9 light blue
    {85, 255, 85},    // 10 light green
    {85, 255, 255},   // 11 light cyan
    {255, 85, 85},    // 12 light red
    {255, 85, 255},   // 13 light magenta
    {255, 255, 85},   // 14 yellow
    {255, 255, 255},  // 15 bright white
}};

// The terminal's colours for each palette entry. ECMA-48's SGR colours 30-37 (40-47 behind)
// are black, red, green, yellow, blue, magenta, cyan, white, so the palette's blue (1) is ANSI 4
// and its brown (6) ANSI yellow (3); 90-97 and 100-107 are their bright halves.
inline constexpr std::array<int, 16> kAnsiColourOfPalette{0, 4, 2, 6, 1, 5, 3, 7, 0, 4, 2, 6, 1, 5, 3, 7};
// xterm's 256-colour set: 16 + 36r + 6g + b over the levels 0, 95, 135, 175, 215, 255, and the
// greys 232..255 of level 8 + 10i. The nearest entry of each palette colour, worked out by hand:
// 0xAA is nearest 175 (cube level 3), 0x55 nearest 95 (level 1), and the two greys are nearer
// the grey ramp (170 to 168, 85 to 88) than the cube.
inline constexpr std::array<int, 16> kXterm256OfPalette{16, 19, 34, 37, 124, 127, 130, 248,
                                                        240, 63, 83, 87, 203, 207, 227, 231};

// The programs' documented messages, letter for letter.
namespace documented {
inline constexpr const char* kIllegalFunctionCall = "Illegal function call";
inline constexpr const char* kOverflow = "Overflow";
inline constexpr const char* kOutOfMemory = "Out of memory";
inline constexpr const char* kBadRecordNumber = "Bad record number";
inline constexpr const char* kPermissionDenied = "Permission denied";
inline constexpr const char* kTooManyFiles = "Too many files";
inline constexpr const char* kPathFileAccessError = "Path/File access error";
inline constexpr const char* kBadFileNameOrNumber = "Bad file name or number";
inline constexpr const char* kDiskNotReady = "Disk not ready";
inline constexpr const char* kDiskMediaError = "Disk-media error";
inline constexpr const char* kDeviceIoError = "Device I/O error";
inline constexpr const char* kHitAnyKey = "Hit any key to return to system";
}  // namespace documented

}  // namespace velmo::testing
