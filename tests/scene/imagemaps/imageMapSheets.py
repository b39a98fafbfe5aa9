"""Writes the image map test sheets into the folder given as the one argument.

Every sheet is drawn here with Pillow, independently of the engine's own readers and writers:
patterned cell sheets, key-coloured sheets with separator rows, and one block sheet in four
file formats.
"""
import sys
from pathlib import Path

from PIL import Image

out = Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)


def pattern(width, height, mode):
    image = Image.new(mode, (width, height))
    pixels = image.load()
    for y in range(height):
        for x in range(width):
            colour = ((x * 5) & 255, (y * 7) & 255, (x ^ y) & 255)
            pixels[x, y] = colour + ((255 - x) & 255,) if mode == "RGBA" else colour
    return image


pattern(256, 128, "RGBA").save(out / "full256x128.png")
pattern(100, 100, "RGB").save(out / "full100.png")
pattern(100, 64, "RGBA").save(out / "cells100x64.png")
pattern(12, 20, "RGB").save(out / "small12x20.png")

# KEY sheet: magenta key; row 0 and row 9 are separators; two bands of frames.
KEY = (255, 0, 255, 255)
key = Image.new("RGBA", (40, 24), KEY)
draw = key.load()


def block(x0, y0, w, h, colour):
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            draw[x, y] = colour


block(0, 1, 10, 8, (10, 20, 30, 255))
block(12, 1, 8, 5, (40, 50, 60, 255))
block(22, 1, 18, 8, (70, 80, 90, 255))
block(0, 10, 16, 14, (100, 110, 120, 255))
block(20, 10, 10, 6, (130, 140, 150, 255))
key.save(out / "key.png")

# Transparent key: fully transparent black; the first frame is transparent white, which differs
# from the key in its colour channels and so is a frame, not a separator.
clear = Image.new("RGBA", (20, 10), (0, 0, 0, 0))
draw = clear.load()
block(0, 1, 10, 9, (255, 255, 255, 0))
block(12, 1, 8, 9, (200, 100, 50, 255))
clear.save(out / "keyclear.png")

# One sheet of eight solid 16 x 16 blocks in every readable format.
colours = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255), (255, 0, 255), (255, 255, 255),
           (128, 128, 128)]
sheet = Image.new("RGB", (64, 32))
for i, colour in enumerate(colours):
    sheet.paste(colour, ((i % 4) * 16, (i // 4) * 16, (i % 4) * 16 + 16, (i // 4) * 16 + 16))
sheet.save(out / "blocks.png")
sheet.save(out / "blocks.bmp")
sheet.save(out / "blocks.jpg", quality=95)
sheet.convert("P", palette=Image.ADAPTIVE, colors=8).save(out / "blocks.gif")

# Strips at the texture limit, one texel over it, and one beyond what any reader accepts.
Image.new("RGB", (2048, 1), (1, 2, 3)).save(out / "wide2048.png")
Image.new("RGB", (2049, 1), (1, 2, 3)).save(out / "wide2049.png")
Image.new("RGB", (16385, 1), (1, 2, 3)).save(out / "huge16385.png")
