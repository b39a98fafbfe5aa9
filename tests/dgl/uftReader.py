#!/usr/bin/env python3
"""An independent reader of ".uft" font cache files (version 3).

Usage: uftReader.py FILE [FACE_FILE]

Checks the layout field by field, that every sheet is a 256 x 256 greyscale PNG, that every
glyph lies inside its sheet, that the remap table is big-endian and points at real glyphs, and
that nothing follows the table. With FACE_FILE it also compares the x increment of every mapped
printable ASCII glyph with Pillow's advance for that face at the same scale (within a pixel).
Prints "OK <glyphs> <sheets> <mapped>" or the first problem, and exits non-zero on a problem.
"""
import io
import struct
import sys
import zlib

from PIL import Image


def fail(message):
    print("BAD " + message)
    sys.exit(1)


def main():
    data = open(sys.argv[1], "rb").read()
    at = 0

    def take(fmt):
        nonlocal at
        size = struct.calcsize(fmt)
        if at + size > len(data):
            fail("file ends inside %s at %d" % (fmt, at))
        values = struct.unpack_from(fmt, data, at)
        at += size
        return values

    (version,) = take("<I")
    if version != 3:
        fail("version %d" % version)
    (name_length,) = take("<B")
    face = data[at:at + name_length].decode("latin-1")
    at += name_length
    size, charset, height, baseline, ascent, descent, glyph_count = take("<7I")
    glyphs = [take("<H7I") for _ in range(glyph_count)]
    (sheet_count,) = take("<I")
    for index in range(sheet_count):
        if data[at:at + 8] != b"\x89PNG\r\n\x1a\n":
            fail("sheet %d is no PNG" % index)
        stream = io.BytesIO(data[at:])
        image = Image.open(stream)
        image.load()
        if image.size != (256, 256) or image.mode != "L":
            fail("sheet %d is %s %s" % (index, image.size, image.mode))
        # Walk the chunks to find where this PNG ends.
        end = at + 8
        while True:
            (length,) = struct.unpack_from(">I", data, end)
            kind = data[end + 4:end + 8]
            end += 12 + length
            if kind == b"IEND":
                break
        at = end
    current_x, current_y, current_sheet, lowest, highest = take("<5I")
    remap = {}
    if lowest <= highest:
        (length,) = take("<I")
        raw = zlib.decompress(data[at:at + length])
        at += length
        if len(raw) != (highest - lowest + 1) * 4:
            fail("remap inflates to %d bytes" % len(raw))
        for i in range(highest - lowest + 1):
            (entry,) = struct.unpack_from(">i", raw, 4 * i)
            if entry != -1:
                if entry >= glyph_count:
                    fail("unit 0x%x maps to glyph %d of %d" % (lowest + i, entry, glyph_count))
                remap[lowest + i] = entry
    elif (lowest, highest) != (0x7FFFFFFF, 0):
        fail("empty table written as %x..%x" % (lowest, highest))
    if at != len(data):
        fail("%d bytes after the remap table" % (len(data) - at))
    for index, (sheet, x, y, w, h, xo, yo, xinc) in enumerate(glyphs):
        if sheet != 0xFFFF and (sheet >= sheet_count or x + w > 256 or y + h > 256):
            fail("glyph %d leaves its sheet" % index)
    if current_sheet != 0xFFFFFFFF and current_sheet >= sheet_count:
        fail("current sheet %d of %d" % (current_sheet, sheet_count))

    if len(sys.argv) > 2:
        from PIL import ImageFont
        probe = ImageFont.truetype(sys.argv[2], 1000)
        ascender, descender = probe.getmetrics()
        # The cell height (ascent + descent) is what the font's size names; Pillow sizes the em.
        em = round(size * 1000 / (ascender + descender))
        reference = ImageFont.truetype(sys.argv[2], em)
        for unit, entry in sorted(remap.items()):
            if 33 <= unit < 127:
                expected = reference.getlength(chr(unit))
                xinc = struct.unpack("<i", struct.pack("<I", glyphs[entry][7]))[0]
                if abs(xinc - expected) > 1.0:
                    fail("'%s' advances %d, Pillow says %.2f" % (chr(unit), xinc, expected))
    print("OK %d %d %d %s" % (glyph_count, sheet_count, len(remap), face))


main()
