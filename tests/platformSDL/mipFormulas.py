#!/usr/bin/env python3
"""Computes one mip level by the box-filter formulas, independently of the engine.

Usage: mipFormulas.py KIND WIDTH HEIGHT IN OUT
KIND "rgb": IN is a WIDTH x HEIGHT RGB level; the result is the smaller level (2 x 2 blocks
averaged with (a + b + c + d + 2) >> 2, a one-row level averages horizontal pairs counted twice,
a one-column level averages vertical pairs with (a + b + 1) >> 1).
KIND "5551": WIDTH x HEIGHT is the destination; IN holds 2 WIDTH x 2 HEIGHT 16-bit words; each
5-bit channel is (a + b + c + d) >> 2 and the alpha bit is 0.
KIND "convert": IN holds WIDTH RGB pixels; OUT their 16-bit 5551 words with the alpha bit set.
"""
import struct
import sys

kind, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = open(sys.argv[4], "rb").read()
out = bytearray()
if kind == "rgb":
    w, h = width, height
    if w == 1:
        for y in range(max(1, h // 2)):
            a = data[2 * y * 3:2 * y * 3 + 3]
            b = data[(2 * y + 1) * 3:(2 * y + 1) * 3 + 3] if h > 1 else a
            out += bytes((a[c] + b[c] + 1) >> 1 for c in range(3))
    else:
        for y in range(max(1, h // 2)):
            r0 = 2 * y
            r1 = r0 + 1 if h > 1 else r0
            for x in range(w // 2):
                def px(r, cx):
                    i = (r * w + cx) * 3
                    return data[i:i + 3]
                p = [px(r0, 2 * x), px(r0, 2 * x + 1), px(r1, 2 * x), px(r1, 2 * x + 1)]
                out += bytes((sum(q[c] for q in p) + 2) >> 2 for c in range(3))
elif kind == "5551":
    words = struct.unpack("<%dH" % (4 * width * height), data)
    for y in range(height):
        for x in range(width):
            q = [words[(2 * y) * 2 * width + 2 * x], words[(2 * y) * 2 * width + 2 * x + 1],
                 words[(2 * y + 1) * 2 * width + 2 * x], words[(2 * y + 1) * 2 * width + 2 * x + 1]]
            r = sum((v >> 11) & 31 for v in q) >> 2
            g = sum((v >> 6) & 31 for v in q) >> 2
            b = sum((v >> 1) & 31 for v in q) >> 2
            out += struct.pack("<H", (r << 11) | (g << 6) | (b << 1))
elif kind == "convert":
    for i in range(width):
        r, g, b = data[3 * i:3 * i + 3]
        out += struct.pack("<H", ((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | 1)
open(sys.argv[5], "wb").write(bytes(out))
