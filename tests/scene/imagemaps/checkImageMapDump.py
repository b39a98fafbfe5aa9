"""Checks a dumped image map page against its source sheet with Pillow.

Arguments: source image, page PNG, frames file. Each frame line is
"srcX srcY width height pageX pageY": the page rectangle must hold the source rectangle texel for
texel, and the one-texel ring around it must repeat the frame's own edge, corners included.
Prints the first difference and exits 1, or exits 0.
"""
import sys

from PIL import Image

source = Image.open(sys.argv[1]).convert("RGBA")
page = Image.open(sys.argv[2]).convert("RGBA")
src = source.load()
dst = page.load()
for line in open(sys.argv[3]):
    sx, sy, w, h, px, py = map(int, line.split())
    for dy in range(-1, h + 1):
        for dx in range(-1, w + 1):
            # The ring repeats the nearest edge texel of the frame.
            cx = min(max(dx, 0), w - 1)
            cy = min(max(dy, 0), h - 1)
            want = src[sx + cx, sy + cy]
            got = dst[px + dx, py + dy]
            if want != got:
                print(f"frame at ({sx},{sy}): page texel ({px + dx},{py + dy}) is {got}, source gives {want}")
                sys.exit(1)
print("OK")
