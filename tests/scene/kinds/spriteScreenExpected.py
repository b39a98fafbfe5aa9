"""Draws what spriteScreen.cs should show, with Pillow, from the same geometry: 640 x 480 pixels
over the world rectangle (-80, -60) to (80, 60), 4 pixels a world unit. Reads the sheets from the
folder given first and writes the picture to the path given second."""
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageOps

sheets = Path(sys.argv[1])
out = sys.argv[2]
SCALE = 4


def pixel(x, y):
    return int(round((x + 80) * SCALE)), int(round((y + 60) * SCALE))


def box(cx, cy, w, h):
    left, top = pixel(cx - w / 2, cy - h / 2)
    right, bottom = pixel(cx + w / 2, cy + h / 2)
    return left, top, right, bottom


screen = Image.new("RGB", (640, 480), (0, 0, 0))

quarters = Image.open(sheets / "quarters32.png").convert("RGB")
left, top, right, bottom = box(-66, -40, 16, 16)
screen.paste(quarters.resize((right - left, bottom - top), Image.NEAREST), (left, top))
left, top, right, bottom = box(-42, -40, 16, 16)
screen.paste(ImageOps.mirror(quarters).resize((right - left, bottom - top), Image.NEAREST), (left, top))

# The checkerboard moved by one square (8 of its 64 texels): the texture starts 8 texels in.
checker = Image.open(sheets / "checker64.png").convert("RGB")
shifted = Image.new("RGB", (64, 64))
shifted.paste(checker.crop((8, 0, 64, 64)), (0, 0))
shifted.paste(checker.crop((0, 0, 8, 64)), (56, 0))
left, top, right, bottom = box(-10, -40, 32, 32)
screen.paste(shifted.resize((right - left, bottom - top), Image.NEAREST), (left, top))

left, top, right, bottom = box(40, -40, 32, 32)
ImageDraw.Draw(screen).polygon([(left, top), (right, top), (left, bottom)], fill=(255, 0, 0))

big = Image.open(sheets / "big600x300.png").convert("RGB")
left, top, right, bottom = box(0, 30, 150, 37.5)
half = (right - left) // 2
copy = big.resize((half, bottom - top), Image.NEAREST)
screen.paste(copy, (left, top))
screen.paste(copy, (left + half, top))

screen.save(out)
