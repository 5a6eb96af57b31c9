// The graphics modes at full resolution on terminals with kitty's graphics protocol: the visible
// page sent as an indexed PNG and placed over the 4:3 block of cells, the terminal scaling it.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/terminal/painters/graphics_layout.h"

namespace velmo {

class VisiblePicture;

class TerminalKittyPainter {
 public:
  // Appends the picture of the visible page at `fit`'s scale, placed at its block in its own
  // pixels (the terminal scales nothing), when the page or the fit changed since the last paint
  // (a new picture replaces the last one).
  void Paint(const VisiblePicture& picture, const ScaledPicture& fit, std::string& out);
  // Forgets what the terminal shows, so the next paint sends the picture again.
  void Invalidate() { sentVersion_ = 0; }
  // Removes the picture from the terminal (and frees it there).
  static void AppendRemoval(std::string& out);

 private:
  std::uint64_t sentVersion_ = 0;
  ScaledPicture sentFit_;
};

// Base64 of `bytes`, as the protocol carries binary data.
std::string Base64(const std::string& bytes);

}  // namespace velmo
