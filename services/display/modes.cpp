// Mode table: 80x25 text with eight pages; 640x350 with two pages of 8x14 cells; 640x480 with one
// page of 8x16 cells.
#include "display/modes.h"

#include <array>

namespace velmo {
namespace {

constexpr std::array<ModeInfo, 3> kModes{{
    {0, 0, 0, 80, 25, 16, 8, 7, 0, CellFont::k8x16},
    {9, 640, 350, 80, 25, 14, 2, 15, 0, CellFont::k8x14},
    {12, 640, 480, 80, 30, 16, 1, 15, 0, CellFont::k8x16},
}};

}  // namespace

const ModeInfo* FindMode(int number) {
  for (const ModeInfo& mode : kModes) {
    if (mode.number == number) return &mode;
  }
  return nullptr;
}

const ModeInfo& TextMode() { return kModes[0]; }

}  // namespace velmo
