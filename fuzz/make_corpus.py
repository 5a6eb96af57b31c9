#!/usr/bin/env python3
"""Writes the fuzzers' seed corpus: fuzz/corpus/font/ (a font case each), fuzz/corpus/settings/,
and the source fonts of velmo-font: fuzz/corpus/bdf/ and fuzz/corpus/psf/.

A font seed is [text length][x lo][x hi][y + 2048 lo][y + 2048 hi][colour][text][font file
bytes], the layout fuzz_font.cpp reads. `--fonts DIR` writes the font files alone (DIR/<case>.qbf), for runs of
velmo3 itself. The output is the same at every run, so the committed corpus can be checked.
"""
import argparse
import pathlib
import struct

FIRST_CODE = 33
INDEX_OFFSET = 29  # record c - 29 holds where the data of code c begin
HIGHEST_RECORD = 32767


def records(values):
    return b"".join(struct.pack("<H", v & 0xFFFF) for v in values)


def font(column_words, space_advance, glyph_gap, glyph_words, last_code=126):
    """A well-formed font: header, index for FIRST_CODE..last_code plus the end mark, glyphs."""
    codes = range(FIRST_CODE, last_code + 1)
    first_data = 3 + len(codes) + 1 + 1  # header, one entry per code, the end mark, then data
    index, data = [], []
    for code in codes:
        index.append(first_data + len(data))
        data.extend(glyph_words(code))
    index.append(first_data + len(data))
    return records([column_words, space_advance, glyph_gap] + index + data)


def three_columns(code):
    return [0x8001, code << 4 & 0x7FF0 | 0x0F, 0xFFFF]


def two_words_per_column(code):
    return [0xF00F, code, 0x0FF0, -code]


def same_range_font(column_words, start, next_, last_code=255):
    """Index entries alternate so that every code from 33 to last_code spans start..next_-1.

    Entry c - 29 is the start of c and the end of c - 1, so no single index can give every code
    the same range; with start < next_, odd codes get (start, next_) and even codes (next_,
    start), which is empty when column_words >= 1. Both kinds are read, half of them draw.
    """
    values = [column_words, 4, 1]
    for code in range(FIRST_CODE, last_code + 2):
        values.append(start if code % 2 == 1 else next_)
    return records(values)


def index_entry_zero():
    """"A" and "P" (velmo3's first glyph) start at record 0 and are not empty: "Bad record number"."""
    values = [1, 8, 2] + [0] * 60
    for code in ("A", "P"):
        values[ord(code) + 1 - INDEX_OFFSET - 1] = 5  # the end mark of the code, record c - 28
    return records(values)


def seed(text, font_bytes, x=25, y=3, colour=15):
    text_bytes = text.encode("latin-1")
    assert len(text_bytes) < 256
    assert -2048 <= y < 2048  # the target takes y modulo 4096, less 2048
    return bytes([len(text_bytes)]) + struct.pack("<hHB", x, y + 2048, colour) + text_bytes + font_bytes


ALL_GLYPH_CODES = "".join(chr(c) for c in range(FIRST_CODE, 256))

# Hostile fonts for velmo3's own text ("Press Q to end": odd and even codes both).
HOSTILE_FONTS = {
    "column_words_max": same_range_font(HIGHEST_RECORD, 1, HIGHEST_RECORD),
    "whole_record_range": same_range_font(1, 1, HIGHEST_RECORD),
    "runs_past_32767": same_range_font(2048, 1, HIGHEST_RECORD),
    "range_wraps_past_32767": same_range_font(1, 1, -32768),
    "every_code_to_255": font(1, 6, 1, three_columns, last_code=255),
    "index_entry_zero": index_entry_zero(),
}

FONT_CASES = {
    "wellformed": seed("Press Q to end", font(1, 6, 1, three_columns)),
    "every_code_to_255": seed(ALL_GLYPH_CODES[-4:], HOSTILE_FONTS["every_code_to_255"]),
    "two_words_per_column": seed("AbZ", font(2, 6, 2, two_words_per_column)),
    "data_not_a_multiple": seed("AB", font(2, 6, 1, three_columns)),
    "odd_length": seed("!!", font(1, 6, 1, three_columns)[:-1]),
    "missing_file": seed("Press Q", b""),
    "empty_text": seed("", font(1, 6, 1, three_columns)),
    "header_only": seed("A A", records([1, 8, 2])),
    "index_entry_zero": seed("A", HOSTILE_FONTS["index_entry_zero"]),
    "column_words_zero": seed("AB", font(0, 6, 1, three_columns)),
    "column_words_negative": seed("AB", font(-3, 6, 1, three_columns)),
    "negative_advances": seed("A B", font(1, -20, -7, three_columns)),
    "column_words_max": seed("AB", HOSTILE_FONTS["column_words_max"]),
    "whole_record_range": seed("ACEG", HOSTILE_FONTS["whole_record_range"]),
    "runs_past_32767": seed("AC", HOSTILE_FONTS["runs_past_32767"]),
    "range_wraps_past_32767": seed("A", HOSTILE_FONTS["range_wraps_past_32767"]),
    "high_codes": seed("\x80\xb0\xdb\xff", font(1, 6, 1, three_columns, last_code=255)),
    "clipped_left_top": seed("ABC", font(3, 6, 1, three_columns), x=-5, y=-40),
    "clipped_right_bottom": seed("ABC", font(1, 6, 1, three_columns), x=636, y=470),
    "pen_wraps": seed("AAAA", font(1, 6, 32000, three_columns), x=32760, y=-2048),
}

SETTINGS_CASES = {
    "host_names": b"headless",
    "keys": b"1:a,3:space,7:F1,7:ctrl-C,9:enter,9:esc,10:comma,10:colon,11:del,12:backspace",
    "keys_huge_read": b"99999999999999999999:a",
    "snap": b"3:a.png,end:dir/b.txt,15:c:d.txt",
    "clock": b"23:59:59.99",
    "speed": b"0.125",
    "speed_max": b"max",
    "terminal_graphics": b"sixel",
    "all_lines": b"headless\n2:q\nend:shot.png\n12:00:00.00\n1000\nblocks",
}


def bdf_glyph(name, encoding, rows, width=8, offset_y=-2, advance=None):
    lines = [f"STARTCHAR {name}", f"ENCODING {encoding}"]
    if advance is not None:
        lines.append(f"DWIDTH {advance} 0")
    lines += [f"BBX {width} {len(rows)} 0 {offset_y}", "BITMAP"] + rows + ["ENDCHAR"]
    return lines


def bdf(glyphs, header=("FONTBOUNDINGBOX 8 16 0 -4", "FONT_ASCENT 12", "FONT_DESCENT 4"), end=True, newline="\n"):
    lines = ["STARTFONT 2.1", "FONT -velmo-seed"] + list(header) + [f"CHARS {len(glyphs)}"]
    for glyph in glyphs:
        lines += glyph
    if end:
        lines.append("ENDFONT")
    return (newline.join(lines) + newline).encode("ascii")


BDF_GLYPHS = [
    bdf_glyph("space", 32, ["00"], advance=8),
    bdf_glyph("A", 65, ["18", "24", "42", "7E", "42", "42"], advance=8),
    bdf_glyph("g", 103, ["3C", "42", "3E", "02", "3C"], offset_y=-4),
    bdf_glyph("eacute", 233, ["0C", "30", "7E", "40", "3C"]),  # code page 437's 0x82
    bdf_glyph("wide", 66, ["FFF0", "8010", "FFF0"], width=12),
]

BDF_CASES = {
    "small": bdf(BDF_GLYPHS),
    "crlf": bdf(BDF_GLYPHS[:2], newline="\r\n"),
    "box_only": bdf(BDF_GLYPHS, header=("FONTBOUNDINGBOX 8 14 0 -3",)),
    "short_cell": bdf(BDF_GLYPHS[:3], header=("FONTBOUNDINGBOX 6 9 0 -2", "FONT_ASCENT 7", "FONT_DESCENT 2")),
    "clipped": bdf([bdf_glyph("tall", 66, ["FF"] * 16, offset_y=-8)]),
    "no_encoding": bdf([["STARTCHAR x", "BBX 1 1 0 0", "BITMAP", "80", "ENDCHAR"],
                        bdf_glyph("neg", -1, ["80"])]),
    "tall_cell": bdf([], header=("FONTBOUNDINGBOX 8 20 0 -4", "FONT_ASCENT 16", "FONT_DESCENT 4")),
    "bad_number": bdf([["STARTCHAR A", "ENCODING sixty", "ENDCHAR"]]),
    "out_of_range": bdf([bdf_glyph("space", 32, ["00"], advance=70000)]),
    "huge_number": bdf([], header=("FONT_ASCENT 99999999999999999999",)),
    "bitmap_first": bdf([["STARTCHAR A", "ENCODING 65", "BITMAP", "ENDCHAR"]]),
    "bad_row": bdf([bdf_glyph("A", 65, ["G0"])]),
    "short_row": bdf([bdf_glyph("A", 65, ["F"], width=12)]),
    "box_out_of_range": bdf([bdf_glyph("A", 65, ["80"], width=300)]),
    "ends_in_bitmap": bdf([["STARTCHAR A", "ENCODING 65", "BBX 8 4 0 0", "BITMAP", "FF"]], end=False),
    "ends_in_glyph": bdf([["STARTCHAR A", "ENCODING 65"]], end=False),
    "no_end": bdf(BDF_GLYPHS[:1], end=False),
    "too_few_numbers": bdf([], header=("FONTBOUNDINGBOX 8 16",)),
    "not_bdf": b"STARTFONTS\n",
}


def psf1(glyph_count=256, height=16, table=None):
    mode = (0x01 if glyph_count == 512 else 0) | (0x02 if table is not None else 0)
    glyphs = bytearray(glyph_count * height)
    for glyph in range(glyph_count):
        for row in range(height):
            glyphs[glyph * height + row] = (glyph * 7 + row * 13) & 0xFF
    data = bytes([0x36, 0x04, mode, height]) + bytes(glyphs)
    if table is not None:
        for characters in table:
            for character in characters:
                data += struct.pack("<H", character)
            data += struct.pack("<H", 0xFFFF)
    return data


def psf2(width=10, height=14, glyph_count=4, table=None, header_size=32, char_size=None):
    row_bytes = (width + 7) // 8
    char_size = height * row_bytes if char_size is None else char_size
    flags = 1 if table is not None else 0
    data = struct.pack("<4sIIIIIII", b"\x72\xb5\x4a\x86", 0, header_size, flags, glyph_count, char_size, height, width)
    data += b"\x00" * (header_size - 32)
    data += bytes((i * 29 + 3) & 0xFF for i in range(glyph_count * char_size))
    if table is not None:
        data += table
    return data


# A version 2 table: glyph 0 is "A", glyph 1 is é and the sequence e + combining acute, glyph 2
# has a malformed character, glyph 3 is the box drawing character of code 0xC4.
PSF2_TABLE = b"A\xff" + "é".encode() + b"\xfee\xcc\x81\xff" + b"\xc3(\x80B\xff" + "─".encode() + b"\xff"

PSF_CASES = {
    "psf1_by_position": psf1(),
    "psf1_512_with_table": psf1(512, 14, [[0x41], [0xE9, 0xFFFE, 0x65, 0x301], [0x2500]] + [[0x100 + n] for n in range(509)]),
    "psf1_table_cut": psf1(256, 8, [[0x41]])[:-1],
    "psf1_no_height": psf1(256, 0),
    "psf1_tall": psf1(256, 18),
    "psf2_with_table": psf2(table=PSF2_TABLE),
    "psf2_by_position": psf2(width=8, height=16, glyph_count=256),
    "psf2_wide": psf2(width=20, height=16, glyph_count=128),
    "psf2_bad_size": psf2(width=0),
    "psf2_bad_header": psf2(char_size=3),
    "psf2_cut_short": psf2()[:40],
    "psf2_header_past_end": psf2(header_size=4096)[:64],
    "not_psf": b"\x00\x01\x02\x03\x04",
}


def write_all(directory, cases, suffix=""):
    directory.mkdir(parents=True, exist_ok=True)
    for name, data in cases.items():
        (directory / (name + suffix)).write_bytes(data)


def main():
    here = pathlib.Path(__file__).resolve().parent
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fonts", type=pathlib.Path, help="write the hostile font files here instead")
    arguments = parser.parse_args()
    if arguments.fonts:
        write_all(arguments.fonts, HOSTILE_FONTS, ".qbf")
        return
    write_all(here / "corpus" / "font", FONT_CASES)
    write_all(here / "corpus" / "settings", SETTINGS_CASES)
    write_all(here / "corpus" / "bdf", BDF_CASES)
    write_all(here / "corpus" / "psf", PSF_CASES)


if __name__ == "__main__":
    main()
