// How long velmo3's title takes to draw with a font: its own routine run in-process on the
// headless host, flat out, with the emulated PC's clock read before and after.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmo_font {

// velmo3's title and where its main routine draws it.
inline constexpr const char* kTitleText = "Press Q to end";

struct TitleDrawing {
  double seconds = 0;                // on the reference PC
  std::optional<std::string> error;  // the error ending's message, when the drawing ends in one
};

// Draws the title with the font file `bytes`, which is never written anywhere a path names.
TitleDrawing DrawTitle(const std::vector<std::uint8_t>& bytes);

}  // namespace velmo_font
