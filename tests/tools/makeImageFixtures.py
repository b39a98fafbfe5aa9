#!/usr/bin/env python3
"""Writes the image fixtures of the bitmap reader tests into a directory.

Every fixture comes with the pixels the reader must produce: "<name>.raw" holds them row by row,
and "manifest.txt" has one line per fixture: file name, format name, width, height.
PNG, JPEG and BMP expectations are what Pillow decodes; the GIF ones follow the engine's own rules
(the background index is transparent, the image is clipped to the screen, and the screen outside
the image shows the background: transparent, or the global table's colour 0 when the background
index is 0), which differ from what viewers show. Some files are written by ImageMagick's convert, as other programs write them (BMPs
with the 124-byte header, an interlaced GIF), and checked against Pillow's decode.

usage: makeImageFixtures.py OUTPUT_DIRECTORY
"""
import io
import os
import shutil
import struct
import subprocess
import sys
import zlib

from PIL import Image

out = sys.argv[1]
manifest = []


def record(name, fmt, width, height, pixels):
    with open(os.path.join(out, name + ".raw"), "wb") as f:
        f.write(bytes(pixels))
    manifest.append(f"{name} {fmt} {width} {height}")


# ---- PNG: a small encoder so every colour type, depth and Adam7 can be produced --------------

def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def pack_row(samples, depth):
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    per_byte = 8 // depth
    row = bytearray()
    for i in range(0, len(samples), per_byte):
        byte = 0
        for j in range(per_byte):
            value = samples[i + j] if i + j < len(samples) else 0
            byte |= value << (8 - depth * (j + 1))
        row.append(byte)
    return bytes(row)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def write_png(name, width, height, color_type, depth, pixels, palette=None, trns=None, interlace=False):
    """pixels: rows of per-pixel sample tuples."""
    raw = bytearray()
    if interlace:
        for x0, y0, dx, dy in ADAM7:
            xs = range(x0, width, dx)
            if not len(xs):
                continue
            for y in range(y0, height, dy):
                samples = [s for x in xs for s in pixels[y][x]]
                raw += b"\0" + pack_row(samples, depth)
    else:
        for y in range(height):
            raw += b"\0" + pack_row([s for p in pixels[y] for s in p], depth)
    data = b"\x89PNG\r\n\x1a\n"
    data += png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 1 if interlace else 0))
    if palette:
        data += png_chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if trns is not None:
        data += png_chunk(b"tRNS", trns)
    data += png_chunk(b"IDAT", zlib.compress(bytes(raw)))
    data += png_chunk(b"IEND", b"")
    with open(os.path.join(out, name + ".png"), "wb") as f:
        f.write(data)
    return os.path.join(out, name + ".png")


def pillow_pixels(path, mode):
    image = Image.open(path)
    image.load()
    if mode == "Alpha" and image.mode in ("I;16", "I;16B", "I"):
        return [v >> 8 for v in image.getdata()]
    pil_mode = {"Alpha": "L", "RGB": "RGB", "RGBA": "RGBA"}[mode]
    return list(image.convert(pil_mode).tobytes())


W, H = 7, 5


def sample(x, y, c, maximum):
    return (x * 37 + y * 91 + c * 53 + x * y * 7) % (maximum + 1)


for depth in (1, 2, 4, 8, 16):
    m = (1 << depth) - 1
    px = [[(sample(x, y, 0, m),) for x in range(W)] for y in range(H)]
    path = write_png(f"grey{depth}", W, H, 0, depth, px)
    record(f"grey{depth}.png", "Alpha", W, H, pillow_pixels(path, "Alpha"))

for depth in (8, 16):
    m = (1 << depth) - 1
    px = [[tuple(sample(x, y, c, m) for c in range(3)) for x in range(W)] for y in range(H)]
    path = write_png(f"rgb{depth}", W, H, 2, depth, px)
    record(f"rgb{depth}.png", "RGB", W, H, pillow_pixels(path, "RGB"))

# 16-bit RGB with a transparent colour: libpng compares the full 16-bit samples, so the alpha
# is worked out here rather than by Pillow (which keeps the key at 16 bits against 8-bit pixels).
px = [[tuple(sample(x, y, c, 65535) for c in range(3)) for x in range(W)] for y in range(H)]
key = px[2][3]
path = write_png("rgb16trns", W, H, 2, 16, px, trns=struct.pack(">HHH", *key))
expected = []
for row in px:
    for p in row:
        expected += [p[0] >> 8, p[1] >> 8, p[2] >> 8, 0 if p == key else 255]
record("rgb16trns.png", "RGBA", W, H, expected)

palette = [(i * 40 % 256, i * 90 % 256, i * 150 % 256) for i in range(16)]
px = [[(sample(x, y, 0, 15),) for x in range(W)] for y in range(H)]
path = write_png("palette", W, H, 3, 4, px, palette=palette)
record("palette.png", "RGB", W, H, pillow_pixels(path, "RGB"))
path = write_png("paletteTrns", W, H, 3, 8, px, palette=palette, trns=bytes([0, 128, 255, 7]))
record("paletteTrns.png", "RGBA", W, H, pillow_pixels(path, "RGBA"))

px = [[(sample(x, y, 0, 255), sample(x, y, 1, 255)) for x in range(W)] for y in range(H)]
path = write_png("greyAlpha", W, H, 4, 8, px)
record("greyAlpha.png", "RGBA", W, H, pillow_pixels(path, "RGBA"))

px = [[tuple(sample(x, y, c, 255) for c in range(4)) for x in range(W)] for y in range(H)]
path = write_png("rgba", W, H, 6, 8, px)
record("rgba.png", "RGBA", W, H, pillow_pixels(path, "RGBA"))

IW, IH = 13, 11
px = [[tuple(sample(x, y, c, 255) for c in range(3)) for x in range(IW)] for y in range(IH)]
path = write_png("adam7", IW, IH, 2, 8, px, interlace=True)
record("adam7.png", "RGB", IW, IH, pillow_pixels(path, "RGB"))

# A grey image with a transparent shade (gains alpha, so it reads as RGBA).
px = [[(sample(x, y, 0, 255),) for x in range(W)] for y in range(H)]
path = write_png("greyTrns", W, H, 0, 8, px, trns=struct.pack(">H", px[1][1][0]))
record("greyTrns.png", "RGBA", W, H, pillow_pixels(path, "RGBA"))

# ---- JPEG ----------------------------------------------------------------------------------

JW, JH = 40, 24
gradient = Image.new("RGB", (JW, JH))
gradient.putdata([(x * 6, y * 10, (x * y) % 256) for y in range(JH) for x in range(JW)])
for name, image, options, fmt in (
    ("baseline", gradient, {}, "RGB"),
    ("progressive", gradient, {"progressive": True}, "RGB"),
    ("greyJpeg", gradient.convert("L"), {}, "Alpha"),
):
    path = os.path.join(out, name + ".jpg")
    image.save(path, "JPEG", quality=85, **options)
    record(name + ".jpg", fmt, JW, JH, pillow_pixels(path, fmt))
gradient.convert("CMYK").save(os.path.join(out, "cmyk.jpg"), "JPEG")

# ---- BMP -------------------------------------------------------------------------------------

for name, image, fmt in (("bmp24", gradient.crop((0, 0, 3, 5)), "RGB"), ("bmp8", gradient.crop((0, 0, 5, 3)).quantize(12), "P")):
    path = os.path.join(out, name + ".bmp")
    image.save(path, "BMP")
    decoded = Image.open(path)
    decoded.load()
    if fmt == "RGB":
        record(name + ".bmp", "RGB", decoded.width, decoded.height, list(decoded.convert("RGB").tobytes()))
    else:
        # The bitmap keeps indices; its palette gives the colours (checked through getColor).
        record(name + ".bmp", "Palettized", decoded.width, decoded.height, list(decoded.tobytes()))
        with open(os.path.join(out, name + ".bmp.colors"), "wb") as f:
            f.write(decoded.convert("RGB").tobytes())


def write_bmp8(name, width, height, colors, indices):
    """An 8-bit BMP with exactly len(colors) palette entries."""
    row_bytes = (width + 3) & ~3
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in colors)
    pixel_data = b"".join(bytes(indices[y]) + b"\0" * (row_bytes - width) for y in reversed(range(height)))
    header_size = 14 + 40 + len(palette)
    data = struct.pack("<2sIHHI", b"BM", header_size + len(pixel_data), 0, 0, header_size)
    data += struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixel_data), 0, 0, len(colors), 0)
    with open(os.path.join(out, name + ".bmp"), "wb") as f:
        f.write(data + palette + pixel_data)


colors16 = [(i * 16, 255 - i * 16, i * 5) for i in range(16)]
indices = [[(x + y * 3) % 16 for x in range(6)] for y in range(3)]
write_bmp8("bmp16colors", 6, 3, colors16, indices)
record("bmp16colors.bmp", "Palettized", 6, 3, [i for row in indices for i in row])
with open(os.path.join(out, "bmp16colors.bmp.colors"), "wb") as f:
    f.write(bytes(c for row in indices for i in row for c in colors16[i]))

# ---- GIF -------------------------------------------------------------------------------------

def lzw_encode(indices, min_code_size):
    """Valid LZW data without compression: a clear code before the table would widen the codes."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    width = min_code_size + 1
    codes = [clear]
    run = 0
    for index in indices:
        if run == (1 << width) - end - 2:
            codes.append(clear)
            run = 0
        codes.append(index)
        run += 1
    codes.append(end)
    bits, count, data = 0, 0, bytearray()
    for code in codes:
        bits |= code << count
        count += width
        while count >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        data.append(bits & 0xFF)
    blocks = bytearray([min_code_size])
    for i in range(0, len(data), 255):
        piece = data[i:i + 255]
        blocks += bytes([len(piece)]) + piece
    return bytes(blocks + b"\0")


def write_gif(name, screen, background, global_colors, image_rect, indices, local_colors=None, interlace=False,
              extension=True):
    sw, sh = screen
    data = b"GIF89a" + struct.pack("<HHBBB", sw, sh, 0x82 if global_colors else 0, background, 0)
    if global_colors:
        data += b"".join(bytes(c) for c in global_colors)
    if extension:
        data += b"\x21\xfe\x05hello\x00"  # a comment the reader skips
    x, y, w, h = image_rect
    flags = (0x82 if local_colors else 0) | (0x40 if interlace else 0)
    data += b"\x2c" + struct.pack("<HHHHB", x, y, w, h, flags)
    if local_colors:
        data += b"".join(bytes(c) for c in local_colors)
    # An interlaced image stores every eighth row from 0, every eighth from 4, every fourth from 2,
    # then every second from 1.
    order = [r for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)) for r in range(start, h, step)] if interlace \
        else range(h)
    data += lzw_encode([i for r in order for i in indices[r]], 3) + b"\x3b"
    with open(os.path.join(out, name + ".gif"), "wb") as f:
        f.write(data)


colors8 = [(10 * i, 20 * i, 30 * i) for i in range(8)]
others = [(255 - 10 * i, 5 * i, 100) for i in range(8)]


def gif_expected(screen, background, table, rect, indices, screen_table):
    sw, sh = screen
    fmt = "RGBA" if background else "RGB"
    bpp = 4 if background else 3
    pixels = [0, 0, 0, 0] * (sw * sh) if fmt == "RGBA" else list(screen_table[0]) * (sw * sh)
    x0, y0, w, h = rect
    for y in range(h):
        for x in range(w):
            sx, sy = x0 + x, y0 + y
            if sx >= sw or sy >= sh:
                continue
            i = indices[y][x]
            if fmt == "RGBA":
                value = [0, 0, 0, 0] if i == background or i >= len(table) else list(table[i]) + [255]
            else:
                value = [0, 0, 0] if i >= len(table) else list(table[i])
            at = (sy * sw + sx) * bpp
            pixels[at:at + bpp] = value
    return fmt, pixels


grid = [[(x * 3 + y) % 8 for x in range(6)] for y in range(4)]
tall_grid = [[(x * 3 + y * 5) % 8 for x in range(6)] for y in range(9)]
cases = [
    ("gifBackground0", (6, 4), 0, colors8, (0, 0, 6, 4), grid, None, False),
    ("gifBackground5", (6, 4), 5, colors8, (0, 0, 6, 4), grid, None, False),
    ("gifLocalTable", (6, 4), 0, colors8, (0, 0, 6, 4), grid, others, False),
    ("gifOffset", (9, 7), 0, colors8, (2, 3, 6, 4), grid, None, False),
    # Stored in its four passes, shown in row order.
    ("gifInterlaced", (6, 9), 0, colors8, (0, 0, 6, 9), tall_grid, None, True),
    # Past the screen's edge, and with indices beyond a four-entry table.
    ("gifPastScreen", (5, 3), 2, colors8[:4], (2, 1, 6, 4), grid, None, False),
]
for name, screen, background, table, rect, indices, local, interlace in cases:
    write_gif(name, screen, background, table + [(0, 0, 0)] * (8 - len(table)) if len(table) < 8 else table, rect,
              indices, local, interlace)
    used = local if local else table
    fmt, pixels = gif_expected(screen, background, used, rect, indices, table)
    record(name + ".gif", fmt, screen[0], screen[1], pixels)
# The four-entry table case needs a real four-entry table: rewrite it with a two-bit table.
def write_small_table_gif(name, screen, background, table, rect, indices):
    sw, sh = screen
    data = b"GIF89a" + struct.pack("<HHBBB", sw, sh, 0x80 | 0x01, background, 0)
    data += b"".join(bytes(c) for c in table)
    x, y, w, h = rect
    data += b"\x2c" + struct.pack("<HHHHB", x, y, w, h, 0)
    data += lzw_encode([i for row in indices for i in row], 3) + b"\x3b"
    with open(os.path.join(out, name + ".gif"), "wb") as f:
        f.write(data)


write_small_table_gif("gifPastScreen", (5, 3), 2, colors8[:4], (2, 1, 6, 4), grid)

# ---- written by ImageMagick -------------------------------------------------------------------
# A picture of few colours, so that the GIF and the 8-bit BMP need no dithering; 13 wide, so that
# 24-bit rows carry padding, and 11 tall, so that all four interlace passes have rows.
convert = shutil.which("convert")
if not convert:
    sys.exit("ImageMagick's convert is not installed")
MW, MH = 13, 11
source = Image.new("RGB", (MW, MH))
source.putdata([((x * 40) % 256, (y * 60) % 256, ((x + y) % 3) * 120) for y in range(MH) for x in range(MW)])
source_path = os.path.join(out, "imageMagickSource.png")
source.save(source_path)
for name, options, fmt in (
    # convert's default BMP: the 124-byte header, the rows at offset 138.
    ("imageMagickV5.bmp", [], "RGB"),
    ("imageMagickV5Palette.bmp", ["-type", "Palette", "-compress", "None"], "Palettized"),
    ("imageMagickInterlaced.gif", ["-interlace", "GIF"], "RGB"),
):
    path = os.path.join(out, name)
    subprocess.run([convert, source_path] + options + [path], check=True)
    decoded = Image.open(path)
    decoded.load()
    if fmt == "Palettized":
        record(name, fmt, MW, MH, list(decoded.tobytes()))
        with open(path + ".colors", "wb") as f:
            f.write(decoded.convert("RGB").tobytes())
    else:
        record(name, fmt, MW, MH, list(decoded.convert("RGB").tobytes()))
with open(os.path.join(out, "imageMagickV5.bmp"), "rb") as f:
    header = f.read(18)
assert struct.unpack("<II", header[10:18]) == (138, 124), "convert no longer writes the 124-byte header"
with open(os.path.join(out, "imageMagickInterlaced.gif"), "rb") as f:
    gif = f.read()
descriptor = gif.index(b"\x2c\x00\x00\x00\x00")
assert gif[descriptor + 9] & 0x40, "convert wrote the GIF without interlacing"

with open(os.path.join(out, "manifest.txt"), "w") as f:
    f.write("\n".join(manifest) + "\n")
