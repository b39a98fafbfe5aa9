"""Writes the sprite test images into the folder given as the one argument, drawn with Pillow
apart from the engine's own readers: strips of solid 16 x 16 cells (each cell a colour of its
own, so a drawn frame tells which one it is), a checkerboard for the scroller, and a 600 x 300
picture whose chunks are told apart by colour."""
import sys
from pathlib import Path

from PIL import Image

out = Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)

CELL_COLOURS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255), (255, 0, 255)]


def strip(count, name):
    image = Image.new("RGB", (16 * count, 16))
    for i in range(count):
        image.paste(CELL_COLOURS[i], (16 * i, 0, 16 * i + 16, 16))
    image.save(out / name)


strip(4, "strip4.png")
strip(5, "strip5.png")

# A 32 x 32 picture, not symmetric: the left half red over blue, the right half green over
# yellow; a mirrored draw swaps the halves.
sprite = Image.new("RGB", (32, 32))
sprite.paste((255, 0, 0), (0, 0, 16, 16))
sprite.paste((0, 0, 255), (0, 16, 16, 32))
sprite.paste((0, 255, 0), (16, 0, 32, 16))
sprite.paste((255, 255, 0), (16, 16, 32, 32))
sprite.save(out / "quarters32.png")

# A 64 x 64 checkerboard of 8 x 8 squares.
checker = Image.new("RGB", (64, 64))
for y in range(0, 64, 8):
    for x in range(0, 64, 8):
        checker.paste((255, 255, 255) if (x // 8 + y // 8) % 2 == 0 else (0, 0, 0), (x, y, x + 8, y + 8))
checker.save(out / "checker64.png")

# 600 x 300: 3 x 2 chunks of 256 texels, the last column 88 wide, the last row 44 high. Each
# 100 x 100 block has its own colour, so a misplaced chunk shows.
big = Image.new("RGB", (600, 300))
for by in range(3):
    for bx in range(6):
        big.paste(((bx * 40 + 20) & 255, (by * 90 + 30) & 255, ((bx + by) * 50) & 255),
                  (bx * 100, by * 100, bx * 100 + 100, by * 100 + 100))
big.save(out / "big600x300.png")
