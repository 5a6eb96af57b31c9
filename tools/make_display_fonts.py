#!/usr/bin/env python3
"""Generates the display's character fonts (8x14, 8x16) and the code page 437 table.

Reads the Terminus console fonts (PSF v1/v2, optionally gzip-compressed), looks up the glyph of
each code page 437 character through the font's Unicode table, and writes services/display/cp437.cpp
and services/display/fonts.cpp. The code page 437 table lives here only. Output depends
only on the input fonts and this script, so reruns give identical files.
"""

import argparse
import gzip
import pathlib
import struct
import sys
import unicodedata

# Regular-weight 8-pixel-wide Terminus console fonts, searched in order for each character.
# FullGreek covers the most of code page 437 with true glyphs; Uni2 supplies the few Latin
# letters it lacks (å Å ì ò). The smaller sets are not first because their Unicode tables
# stand in look-alikes for characters they lack (═ drawn as ─, ▲ as ↑).
FONT_DIR = "/usr/share/consolefonts"
DEFAULT_FONTS_14 = [f"{FONT_DIR}/FullGreek-Terminus14.psf.gz", f"{FONT_DIR}/Uni2-Terminus14.psf.gz"]
DEFAULT_FONTS_16 = [f"{FONT_DIR}/FullGreek-Terminus16.psf.gz", f"{FONT_DIR}/Uni2-Terminus16.psf.gz"]
REPO_ROOT = pathlib.Path(__file__).resolve().parent.parent
COMMAND = "python3 tools/make_display_fonts.py"

# Codes 0x01..0x1F and 0x7F are shown as graphic symbols on the display, not as controls.
# Code 0x00 has no symbol: it maps to U+0000 and draws blank.
CONTROL_SYMBOLS = {
    0x00: 0x0000, 0x01: 0x263A, 0x02: 0x263B, 0x03: 0x2665, 0x04: 0x2666, 0x05: 0x2663,
    0x06: 0x2660, 0x07: 0x2022, 0x08: 0x25D8, 0x09: 0x25CB, 0x0A: 0x25D9, 0x0B: 0x2642,
    0x0C: 0x2640, 0x0D: 0x266A, 0x0E: 0x266B, 0x0F: 0x263C, 0x10: 0x25BA, 0x11: 0x25C4,
    0x12: 0x2195, 0x13: 0x203C, 0x14: 0x00B6, 0x15: 0x00A7, 0x16: 0x25AC, 0x17: 0x21A8,
    0x18: 0x2191, 0x19: 0x2193, 0x1A: 0x2192, 0x1B: 0x2190, 0x1C: 0x221F, 0x1D: 0x2194,
    0x1E: 0x25B2, 0x1F: 0x25BC, 0x7F: 0x2302,
}
# Codes whose glyph is blank whatever the font holds (0xFF is the no-break space).
BLANK_CODES = (0x00, 0xFF)
# Characters Terminus lacks, drawn with the glyph of a character of the same shape.
ALTERNATES = {
    0x25BA: 0x25B6,  # ► black right-pointing pointer -> ▶ triangle
    0x25C4: 0x25C0,  # ◄ black left-pointing pointer -> ◀ triangle
}


def Cp437Table():
    """Unicode code point of each code 0..255; the printable range comes from Python's codec."""
    table = []
    for code in range(256):
        if code in CONTROL_SYMBOLS:
            table.append(CONTROL_SYMBOLS[code])
        else:
            table.append(ord(bytes([code]).decode("cp437")))
    return table


class PsfFont:
    """Glyph bitmaps of a PSF font and its map from Unicode code point to glyph index."""

    def __init__(self, path):
        raw = pathlib.Path(path).read_bytes()
        data = gzip.decompress(raw) if raw[:2] == b"\x1f\x8b" else raw
        if data[:2] == b"\x36\x04":
            self._ParsePsf1(data)
        elif data[:4] == b"\x72\xb5\x4a\x86":
            self._ParsePsf2(data)
        else:
            raise ValueError(f"{path}: not a PSF font")
        if self.width != 8:
            raise ValueError(f"{path}: glyphs are {self.width} pixels wide, need 8")
        if not self.unicode_to_glyph:
            raise ValueError(f"{path}: font has no Unicode table")

    def _ParsePsf1(self, data):
        mode, self.height = data[2], data[3]
        self.width = 8
        count = 512 if mode & 0x01 else 256
        self.bytes_per_glyph = self.height
        self._glyph_data = data[4:4 + count * self.height]
        self.unicode_to_glyph = {}
        if mode & 0x02:
            self._ReadPsf1Unicode(data[4 + count * self.height:], count)

    def _ReadPsf1Unicode(self, table, count):
        glyph, in_sequence, pos = 0, False, 0
        while glyph < count and pos + 1 < len(table):
            (value,) = struct.unpack_from("<H", table, pos)
            pos += 2
            if value == 0xFFFF:
                glyph, in_sequence = glyph + 1, False
            elif value == 0xFFFE:
                in_sequence = True
            elif not in_sequence:
                self.unicode_to_glyph.setdefault(value, glyph)

    def _ParsePsf2(self, data):
        (_, _, header_size, flags, count, glyph_size,
         self.height, self.width) = struct.unpack_from("<4sIIIIIII", data, 0)
        self.bytes_per_glyph = glyph_size
        end = header_size + count * glyph_size
        self._glyph_data = data[header_size:end]
        self.unicode_to_glyph = {}
        if flags & 0x01:
            self._ReadPsf2Unicode(data[end:], count)

    def _ReadPsf2Unicode(self, table, count):
        for glyph, entry in enumerate(table.split(b"\xff")[:count]):
            singles = entry.split(b"\xfe")[0]  # sequences after 0xFE are combining forms
            for char in singles.decode("utf-8"):
                self.unicode_to_glyph.setdefault(ord(char), glyph)

    def Glyph(self, code_point):
        """Index of the glyph drawing `code_point`, or None if the font lacks it."""
        return self.unicode_to_glyph.get(code_point)

    def CodePoints(self, glyph):
        """All characters the font draws with glyph number `glyph`."""
        return sorted(cp for cp, g in self.unicode_to_glyph.items() if g == glyph)

    def Rows(self, glyph):
        """Rows of glyph number `glyph`, top first, bit 7 the leftmost pixel."""
        start = glyph * self.bytes_per_glyph
        return tuple(self._glyph_data[start:start + self.height])


class GlyphSource:
    """Where one code's glyph came from: font, glyph index and the character actually drawn."""

    def __init__(self, font, glyph, code_point):
        self.font, self.glyph, self.code_point = font, glyph, code_point


def FindGlyph(fonts, code_point):
    """First font (in priority order) drawing `code_point` or its stand-in; None if none does."""
    candidates = [code_point] + ([ALTERNATES[code_point]] if code_point in ALTERNATES else [])
    for candidate in candidates:
        for font in fonts:
            glyph = font.Glyph(candidate)
            if glyph is not None:
                return GlyphSource(font, glyph, candidate)
    return None


def GlyphTable(fonts, cp437, height):
    """Rows and source (None when blank) of all 256 codes; missing glyphs are all-zero rows."""
    rows, sources = [], []
    for code, code_point in enumerate(cp437):
        source = None if code in BLANK_CODES else FindGlyph(fonts, code_point)
        sources.append(source)
        rows.append(source.font.Rows(source.glyph) if source else (0,) * height)
    return rows, sources


def DrawnApart(fonts, code_point, other):
    """Whether some font has distinct glyphs for the two characters."""
    for font in fonts:
        glyph, other_glyph = font.Glyph(code_point), font.Glyph(other)
        if glyph is not None and other_glyph is not None:
            if font.Rows(glyph) != font.Rows(other_glyph):
                return True
    return False


def Problems(fonts, sources, label):
    """Missing glyphs, and glyphs a font shares with a character another font draws apart."""
    problems = []
    for code, source in enumerate(sources):
        if source is None:
            if code not in BLANK_CODES:
                problems.append(f"{label}: no glyph for 0x{code:02X}, left blank")
            continue
        for other in source.font.CodePoints(source.glyph):
            if other != source.code_point and DrawnApart(fonts, source.code_point, other):
                problems.append(f"{label}: 0x{code:02X} drawn with the glyph of U+{other:04X}")
    return problems


def CharName(code_point):
    if code_point == 0:
        return "NULL"
    return unicodedata.name(chr(code_point), f"U+{code_point:04X}")


def Cp437Source(cp437):
    lines = [
        "// Code page 437 to Unicode, with 0x01..0x1F and 0x7F as the symbols the display shows.",
        f"// Generated by `{COMMAND}`; do not edit by hand.",
        '#include "display/cp437.h"',
        "",
        "#include <array>",
        "",
        "namespace velmo {",
        "namespace {",
        "",
        "constexpr std::array<char32_t, 256> kCp437 = {",
    ]
    for row in range(0, 256, 8):
        values = ", ".join(f"0x{cp:04X}" for cp in cp437[row:row + 8])
        lines.append(f"    {values},  // 0x{row:02X}")
    lines += [
        "};",
        "",
        "}  // namespace",
        "",
        "char32_t Cp437ToUnicode(std::uint8_t code) { return kCp437[code]; }",
        "",
        "}  // namespace velmo",
        "",
    ]
    return "\n".join(lines)


def GlyphComment(code, code_point, source):
    comment = f"0x{code:02X} {CharName(code_point)}"
    if source and source.code_point != code_point:
        comment += f" (drawn as U+{source.code_point:04X})"
    return comment


def FontArray(name, rows, sources, cp437):
    height = len(rows[0])
    lines = [f"constexpr std::uint8_t {name}[256][{height}] = {{"]
    for code, glyph_rows in enumerate(rows):
        values = ", ".join(f"0x{r:02X}" for r in glyph_rows)
        comment = GlyphComment(code, cp437[code], sources[code])
        lines.append(f"    {{{values}}},  // {comment}")
    lines.append("};")
    return lines


def FontsSource(table14, table16, cp437, names14, names16):
    lines = [
        "// The display's 8x14 and 8x16 character fonts, indexed by code page 437 code.",
        f"// Generated by `{COMMAND}`; do not edit by hand. Glyphs from the",
        "// Terminus Font console fonts (licence SIL OFL 1.1: services/display/LICENSE-Terminus.txt):",
        f"//   8x14: {', '.join(names14)}",
        f"//   8x16: {', '.join(names16)}",
        '#include "display/fonts.h"',
        "",
        "namespace velmo {",
        "namespace {",
        "",
    ]
    lines += FontArray("kFont8x14", *table14, cp437)
    lines.append("")
    lines += FontArray("kFont8x16", *table16, cp437)
    lines += [
        "",
        "}  // namespace",
        "",
        "std::span<const std::uint8_t> GlyphRows(CellFont font, std::uint8_t code) {",
        "  if (font == CellFont::k8x14) return kFont8x14[code];",
        "  return kFont8x16[code];",
        "}",
        "",
        "int CellHeight(CellFont font) { return font == CellFont::k8x14 ? 14 : 16; }",
        "",
        "}  // namespace velmo",
        "",
    ]
    return "\n".join(lines)


def LoadFonts(paths, height):
    fonts = [PsfFont(path) for path in paths]
    for path, font in zip(paths, fonts):
        if font.height != height:
            raise ValueError(f"{path}: glyphs are {font.height} rows high, need {height}")
    return fonts


def Main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fonts14", nargs="+", default=DEFAULT_FONTS_14, metavar="PSF",
                        help="8x14 PSF fonts, searched in order for each character")
    parser.add_argument("--fonts16", nargs="+", default=DEFAULT_FONTS_16, metavar="PSF",
                        help="8x16 PSF fonts, searched in order for each character")
    parser.add_argument("--out-dir", default=str(REPO_ROOT / "services" / "display"),
                        help="directory receiving cp437.cpp and fonts.cpp")
    args = parser.parse_args()

    cp437 = Cp437Table()
    fonts14, fonts16 = LoadFonts(args.fonts14, 14), LoadFonts(args.fonts16, 16)
    table14, table16 = GlyphTable(fonts14, cp437, 14), GlyphTable(fonts16, cp437, 16)
    for problem in Problems(fonts14, table14[1], "8x14") + Problems(fonts16, table16[1], "8x16"):
        print(problem, file=sys.stderr)

    names14 = [pathlib.Path(p).name for p in args.fonts14]
    names16 = [pathlib.Path(p).name for p in args.fonts16]
    out_dir = pathlib.Path(args.out_dir)
    (out_dir / "cp437.cpp").write_text(Cp437Source(cp437), encoding="utf-8")
    (out_dir / "fonts.cpp").write_text(
        FontsSource(table14, table16, cp437, names14, names16), encoding="utf-8")


if __name__ == "__main__":
    Main()
