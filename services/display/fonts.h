// The display's own character fonts, as the adapter holds them: one byte per glyph row, bit 7 the leftmost pixel.
#pragma once
#include <cstdint>
#include <span>
namespace velmo {
enum class CellFont { k8x14, k8x16 };
// Glyph rows of `code`, top row first: 14 bytes for k8x14, 16 for k8x16.
std::span<const std::uint8_t> GlyphRows(CellFont font, std::uint8_t code);
int CellHeight(CellFont font);
}  // namespace velmo
