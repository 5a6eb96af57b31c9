// Snapshots of the visible page: an indexed PNG of colour indices, or a text file of the cells.
#pragma once

#include <array>
#include <string>

#include "display/page_image.h"
#include "display/palette.h"
#include "settings.h"

namespace velmo {

class Display;

// The text snapshot: the mode's text rows of 80 characters, an empty line, then as many rows of
// 80 two-digit hexadecimal attributes.
std::string TextSnapshot(const Display& display);

// Writes an 8-bit indexed PNG whose palette is the display's 16 colours.
void WriteIndexedPng(const std::string& path, const IndexedImage& image, const std::array<Rgb, 16>& palette);

// Writes the requested snapshot; throws SettingError naming VELMO_SNAP when it cannot.
void WriteSnapshot(const SnapshotRequest& request, const Display& display);

}  // namespace velmo
