#!/usr/bin/env python3
"""Draws the level's pictures (run from this folder: python3 makeArt.py). Each sheet is a row of
equal cells the image maps cut by size: tiles 32 x 32, the hero and the slime four 32 x 32
frames, the coin four 16 x 16 frames, the spark one 16 x 16 dot."""
import math
from PIL import Image, ImageDraw


def sheet(cell, frames):
    return Image.new("RGBA", (cell * frames, cell), (0, 0, 0, 0))


def tiles():
    image = sheet(32, 2)
    draw = ImageDraw.Draw(image)
    # Floor: grass with a few darker blades, so the camera's movement shows.
    draw.rectangle([0, 0, 31, 31], fill=(70, 140, 70, 255))
    for x, y in [(5, 6), (20, 4), (12, 18), (26, 22), (7, 27)]:
        draw.line([x, y, x + 1, y + 3], fill=(50, 110, 50, 255))
    # Wall: bricks.
    draw.rectangle([32, 0, 63, 31], fill=(120, 70, 40, 255))
    for row in range(4):
        y = row * 8
        draw.line([32, y, 63, y], fill=(70, 40, 20, 255))
        shift = 0 if row % 2 == 0 else 8
        for x in range(32 + shift, 64, 16):
            draw.line([x, y, x, y + 7], fill=(70, 40, 20, 255))
    image.save("tiles.png")


def hero():
    image = sheet(32, 4)
    draw = ImageDraw.Draw(image)
    for frame in range(4):
        x0 = frame * 32
        step = [0, 2, 0, -2][frame]
        draw.ellipse([x0 + 6, 4, x0 + 25, 23], fill=(60, 110, 230, 255), outline=(20, 40, 110, 255))
        draw.ellipse([x0 + 11, 10, x0 + 14, 13], fill=(255, 255, 255, 255))
        draw.ellipse([x0 + 18, 10, x0 + 21, 13], fill=(255, 255, 255, 255))
        draw.rectangle([x0 + 9 + step, 23, x0 + 13 + step, 29], fill=(20, 40, 110, 255))
        draw.rectangle([x0 + 18 - step, 23, x0 + 22 - step, 29], fill=(20, 40, 110, 255))
    image.save("hero.png")


def slime():
    image = sheet(32, 4)
    draw = ImageDraw.Draw(image)
    for frame in range(4):
        x0 = frame * 32
        squash = [0, 2, 4, 2][frame]
        draw.ellipse([x0 + 3 - squash, 8 + squash, x0 + 28 + squash, 29], fill=(210, 50, 60, 255),
                     outline=(110, 20, 30, 255))
        draw.ellipse([x0 + 10, 14 + squash, x0 + 13, 17 + squash], fill=(0, 0, 0, 255))
        draw.ellipse([x0 + 18, 14 + squash, x0 + 21, 17 + squash], fill=(0, 0, 0, 255))
    image.save("slime.png")


def coin():
    image = sheet(16, 4)
    draw = ImageDraw.Draw(image)
    for frame in range(4):
        x0 = frame * 16
        half = max(1, round(7 * abs(math.cos(frame * math.pi / 4))))
        draw.ellipse([x0 + 8 - half, 1, x0 + 7 + half, 14], fill=(250, 210, 40, 255), outline=(170, 120, 10, 255))
    image.save("coin.png")


def spark():
    image = sheet(16, 1)
    for y in range(16):
        for x in range(16):
            d = math.hypot(x - 7.5, y - 7.5) / 8.0
            alpha = max(0, round(255 * (1 - d)))
            image.putpixel((x, y), (255, 240, 160, alpha))
    image.save("spark.png")


tiles()
hero()
slime()
coin()
spark()
