// The graphics modes at full resolution on terminals with kitty's graphics protocol: the visible
// page sent as an indexed PNG and placed over the 4:3 block of cells in its own pixels. After
// it, each region that changed goes out as a small picture of its own placed over the page at
// its pixel (the terminal draws a later picture over an earlier one), and a picture that a later
// one covers whole is deleted. So that the terminal never keeps more than twice the page, the
// whole page is sent again (the small pictures deleted) once theirs would add up to more.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "display/palette.h"
#include "hosts/terminal/painters/graphics_layout.h"
#include "hosts/terminal/painters/picture_changes.h"

namespace velmo {

class VisiblePicture;

class TerminalKittyPainter {
 public:
  // Appends what brings the terminal to the visible page at `fit`'s scale, placed at its block:
  // the whole page when the terminal shows none of it (or another fit or palette), else the
  // changed regions.
  void Paint(const VisiblePicture& picture, const ScaledPicture& fit, std::string& out);
  // Forgets what the terminal shows, so the next paint sends the picture again.
  void Invalidate();
  // Removes the pictures from the terminal (and frees them there).
  static void AppendRemoval(std::string& out);

 private:
  struct Patch {
    std::uint32_t id = 0;
    PixelBox box;
  };
  void SendWhole(const VisiblePicture& picture, const ScaledPicture& fit, std::string& out);
  [[nodiscard]] std::uint32_t IdFor(const PixelBox& box, const std::vector<Patch>& shown);
  [[nodiscard]] bool SendPatches(const VisiblePicture& picture, const ScaledPicture& fit, std::string& out);

  bool sent_ = false;
  std::uint64_t sentVersion_ = 0;
  ScaledPicture sentFit_;
  std::array<Rgb, 16> sentPalette_{};
  int sentWidth_ = 0;
  int sentHeight_ = 0;
  std::vector<std::uint8_t> sentPixels_;
  std::vector<Patch> patches_;  // on the terminal over the page, oldest first
  std::uint32_t nextId_ = 2;
};

// Base64 of `bytes`, as the protocol carries binary data.
std::string Base64(const std::string& bytes);

}  // namespace velmo
