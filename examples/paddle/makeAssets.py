#!/usr/bin/env python3
"""Makes the paddle game's pictures and its sound beside this script: python3 makeAssets.py.

The pictures are 8-bit RGBA PNGs drawn here pixel by pixel; the sound is a short 16-bit mono WAV
made with sox (a package the engine's tests install), without dither so that each run makes the
same bytes.
"""
import math
import os
import struct
import subprocess
import zlib


def writePng(name, width, height, pixel):
    """Writes name.png; pixel(x, y) answers (r, g, b, a)."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(name + ".png", "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def disc(colour, size):
    """A disc filling the picture, lighter towards its top left, with a soft edge."""
    def pixel(x, y):
        r = size / 2
        d = math.hypot(x + 0.5 - r, y + 0.5 - r)
        alpha = max(0.0, min(1.0, r - d))
        light = 1.25 - 0.5 * math.hypot(x - r * 0.6, y - r * 0.6) / size
        return [min(255, int(c * light)) for c in colour] + [int(255 * alpha)]
    return pixel


def bar(colour, width, height):
    """A bar with rounded ends and a light stripe along its top."""
    def pixel(x, y):
        r = height / 2
        cx = min(max(x + 0.5, r), width - r)
        alpha = max(0.0, min(1.0, r - math.hypot(x + 0.5 - cx, y + 0.5 - r)))
        light = 1.3 if y < height / 3 else 1.0
        return [min(255, int(c * light)) for c in colour] + [int(255 * alpha)]
    return pixel


os.chdir(os.path.dirname(os.path.abspath(__file__)))
writePng("ball", 32, 32, disc((250, 200, 60), 32))
writePng("paddle", 128, 24, bar((70, 150, 240), 128, 24))
writePng("gem", 32, 32, disc((90, 220, 120), 32))
subprocess.run(["sox", "-D", "-n", "-r", "22050", "-b", "16", "-c", "1", "bounce.wav",
                "synth", "0.09", "sine", "660-990", "fade", "0", "0.09", "0.06", "vol", "0.6"], check=True)
