"""Draws the images the sprite script tests load (run by hand when they change; the PNGs are
committed beside this file): a strip of four solid 16 x 16 cells, red, green, blue, yellow."""
from pathlib import Path

from PIL import Image

here = Path(__file__).parent
strip = Image.new("RGB", (64, 16))
for i, colour in enumerate([(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)]):
    strip.paste(colour, (16 * i, 0, 16 * i + 16, 16))
strip.save(here / "strip4.png")
