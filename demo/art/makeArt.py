#!/usr/bin/python3
"""Draws the demo's pictures and films its intro (run from this folder: python3 makeArt.py
[path/to/zemora]; Debian's python3, which has python3-pil).

The level's sheets are rows of equal cells the image maps cut by size: tiles 32 x 32, the hero
five 32 x 32 frames (four walking, the fifth standing), the slime four 32 x 32 frames, the coin
four 16 x 16 frames, the spark one 16 x 16 dot. The title picture and the logo are drawn from
those sheets and the meadow's own rows, so they show the game as it plays. The console's scroll
bars come from a bitmap array: 37 pieces parted by lines of the colour of the top-left pixel.

With the engine built (../../build/zemora, or the path given), filmIntro.sh then plays the level
under a virtual X server, takes a screenshot every tenth of a second and encodes them with
ffmpeg into ../video/intro.ogv."""
import math
import os
import re
import subprocess
import sys
from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))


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
    image = sheet(32, 5)
    draw = ImageDraw.Draw(image)
    for frame in range(5):
        x0 = frame * 32
        # Walking frames swing the legs; the standing one keeps them together and looks ahead.
        step = [0, 2, 0, -2, 0][frame]
        standing = frame == 4
        draw.ellipse([x0 + 6, 4, x0 + 25, 23], fill=(60, 110, 230, 255), outline=(20, 40, 110, 255))
        look = 0 if standing else 1
        draw.ellipse([x0 + 10 + look, 10, x0 + 13 + look, 13], fill=(255, 255, 255, 255))
        draw.ellipse([x0 + 17 + look, 10, x0 + 20 + look, 13], fill=(255, 255, 255, 255))
        if standing:
            draw.rectangle([x0 + 10, 23, x0 + 14, 29], fill=(20, 40, 110, 255))
            draw.rectangle([x0 + 17, 23, x0 + 21, 29], fill=(20, 40, 110, 255))
        else:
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


def meadowRows():
    """The rows of the level as game/meadow.cs writes them."""
    text = open(os.path.join(HERE, "..", "game", "meadow.cs")).read()
    return [row for _, row in sorted((int(i), r) for i, r in re.findall(r'row\[(\d+)\] = "([^"]*)"', text))]


def cell(path, size, index):
    image = Image.open(path).convert("RGBA")
    return image.crop((index * size, 0, index * size + size, size))


def font(size, bold=True):
    name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    for folder in ["/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu"]:
        if os.path.exists(os.path.join(folder, name)):
            return ImageFont.truetype(os.path.join(folder, name), size)
    return ImageFont.load_default()


def meadowView(columns, rows, left, top):
    """A piece of the meadow as the camera shows it: tiles, coins, slimes and the hero standing."""
    grass, wall = cell("tiles.png", 32, 0), cell("tiles.png", 32, 1)
    coinPicture, slimePicture = cell("coin.png", 16, 0).resize((28, 28), Image.NEAREST), cell("slime.png", 32, 1)
    heroPicture = cell("hero.png", 32, 4)
    level = meadowRows()
    image = Image.new("RGBA", (columns * 32, rows * 32), (0, 0, 0, 255))
    for row in range(rows):
        for column in range(columns):
            mark = level[top + row][left + column]
            image.alpha_composite(wall if mark == "#" else grass, (column * 32, row * 32))
            if mark == "o":
                image.alpha_composite(coinPicture, (column * 32 + 2, row * 32 + 2))
            elif mark == "S":
                image.alpha_composite(slimePicture, (column * 32, row * 32))
            elif mark == "H":
                image.alpha_composite(heroPicture, (column * 32, row * 32))
    return image


def title():
    """The title screen's picture, 320 x 240 where the intro played: the meadow's top-left corner
    with the hero at its start, and the game's name on a banner."""
    image = meadowView(10, 8, 0, 0).crop((0, 0, 320, 240))
    draw = ImageDraw.Draw(image)
    draw.rectangle([0, 176, 319, 239], fill=(20, 30, 60, 210))
    draw.text((14, 182), "Coin Meadow", font=font(30), fill=(250, 210, 40, 255))
    draw.text((16, 218), "Find every coin. Mind the slimes.", font=font(13, False), fill=(235, 240, 255, 255))
    image.save("title.png")


def logo():
    """A 128 x 96 badge: the hero beside a big coin on grass."""
    image = Image.new("RGBA", (128, 96), (70, 140, 70, 255))
    draw = ImageDraw.Draw(image)
    draw.rectangle([0, 0, 127, 95], outline=(30, 60, 30, 255), width=3)
    image.alpha_composite(cell("hero.png", 32, 4).resize((64, 64), Image.NEAREST), (8, 16))
    image.alpha_composite(cell("coin.png", 16, 0).resize((48, 48), Image.NEAREST), (72, 24))
    image.save("logo.png")


def scrollBars():
    """The console's scroll bars: 37 pieces of 16 x 16, each part in the states normal, pressed
    and disabled: up and down arrows, the vertical thumb's top cap, middle and bottom cap, the
    vertical track, left and right arrows, the horizontal thumb's three pieces, the horizontal
    track and the resize corner, parted by magenta."""
    separator = (255, 0, 255, 255)
    count = 37
    # The cutter skips rows whose first pixel is the separator, so the pieces start at x = 0 and
    # only a line above them and a column between them part them.
    image = Image.new("RGBA", (count * 17 - 1, 18), separator)
    draw = ImageDraw.Draw(image)
    states = [(90, 100, 120, 255), (60, 70, 95, 255), (150, 150, 160, 255)]
    track = [(35, 40, 55, 255), (50, 55, 75, 255), (35, 40, 55, 255)]
    arrows = {0: "up", 1: "down", 6: "left", 7: "right"}
    for index in range(count):
        x0, part, state = index * 17, index // 3, index % 3
        box = [x0, 1, x0 + 15, 16]
        if part in (5, 11):
            draw.rectangle(box, fill=track[state])
            continue
        draw.rectangle(box, fill=states[state if index < 36 else 0])
        if part in arrows:
            c = (x0 + 7.5, 8.5)
            points = {"up": [(c[0], 4), (12 + x0, 12), (3 + x0, 12)], "down": [(c[0], 13), (12 + x0, 5), (3 + x0, 5)],
                      "left": [(x0 + 4, c[1]), (x0 + 12, 4), (x0 + 12, 13)], "right": [(x0 + 12, c[1]), (x0 + 4, 4), (x0 + 4, 13)]}
            draw.polygon(points[arrows[part]], fill=(235, 240, 255, 255))
    image.save("scrollBars.png")


def filmIntro(engine):
    """Films the intro from the game itself: filmIntro.sh plays the level and encodes its frames."""
    if not os.path.exists(engine):
        print("No engine at %s: the intro video is left as it is (build the engine, or name it)." % engine)
        return
    subprocess.run(["bash", os.path.join(HERE, "filmIntro.sh"), os.path.abspath(engine)], check=True)


os.chdir(HERE)
tiles()
hero()
slime()
coin()
spark()
title()
logo()
scrollBars()
filmIntro(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "build", "zemora"))
