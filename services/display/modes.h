// The three screen modes the programs use, with the geometry and defaults the adapter gives them.
#pragma once

#include <cstdint>

#include "display/fonts.h"

namespace velmo {

struct ModeInfo {
  int number = 0;
  int width = 0;   // pixels across; 0 in the text mode
  int height = 0;  // pixels down; 0 in the text mode
  int textColumns = 80;
  int textRows = 25;
  int cellHeight = 16;  // pixel rows of a character cell (text mode: as shown, with the 8x16 font)
  int pageCount = 1;
  std::uint8_t defaultForeground = 7;
  std::uint8_t defaultBackground = 0;
  CellFont font = CellFont::k8x16;

  [[nodiscard]] bool IsGraphics() const { return width > 0; }
};

// The mode with this number, or nullptr when the adapter lacks it.
const ModeInfo* FindMode(int number);

// Mode 0, the start-up text mode of the DOS prompt.
const ModeInfo& TextMode();

}  // namespace velmo
