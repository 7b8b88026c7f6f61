#!/usr/bin/env python3
"""Draws the application icon: a calculator whose display shows a yen sign.

The two icon images (32 x 32 and 16 x 16, 16 colours) are pixel art kept
below as text, one character a pixel, in the standard 16-colour palette.
Run from anywhere; it writes

  res/tovel.ico                  both images, 4 bits per pixel with AND mask
  res/icon/png/tovel-<N>.png     N = 16, 32, 48, 64, 128, 256, for desktop
                                 icon themes (whole-number enlargements of
                                 the nearest pixel-art image)
  docs/icon-preview.png          both images enlarged 4 times and at their
                                 own size, on a light and on a dark background

Only the Python standard library is used. The build does not run this
script: the files it writes are kept in the repository.
"""

import os
import struct
import zlib

# The standard 16-colour palette, index order of 4-bit bitmaps.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]

# Pixel characters: palette index, or "." for transparent.
KEY = {
    "K": 0,   # black: outlines, the yen sign
    "g": 2,   # dark green: display shadow
    "N": 4,   # navy
    "c": 6,   # teal
    "L": 7,   # light grey: keys
    "D": 8,   # dark grey: calculator body
    "R": 9,   # red: the equals key
    "G": 10,  # green: display
    "Y": 11,  # yellow
    "B": 12,  # blue
    "C": 14,  # cyan
    "W": 15,  # white: highlights
}

ICON_16 = """
.KKKKKKKKKKKKKK.
KLLLLLLLLLLLLLLK
KLGGGGGGGGGGGGDK
KLGGKKGGGGKKGGDK
KLGGGKKGGKKGGGDK
KLGGGGKKKKGGGGDK
KLGGKKKKKKKKGGDK
KLGGGGGKKGGGGGDK
KLGGKKKKKKKKGGDK
KLGGGGGKKGGGGGDK
KLGGGGGGGGGGGGDK
KLDDDDDDDDDDDDDK
KLDWWDDWWDDWWDDK
KLDDDDDDDDDDDDDK
KLDWWDDWWDDRRDDK
.KKKKKKKKKKKKKK.
"""

ICON_32 = """
................................
...KKKKKKKKKKKKKKKKKKKKKKKKKK...
..KLLLLLLLLLLLLLLLLLLLLLLLLLLK..
..KLDDDDDDDDDDDDDDDDDDDDDDDDDK..
..KLDKKKKKKKKKKKKKKKKKKKKKKDDK..
..KLDKGGGGKKGGGGGGGGKKGGGGKDDK..
..KLDKGGGGKKKGGGGGGKKKGGGGKDDK..
..KLDKGGGGGKKKGGGGKKKGGGGGKDDK..
..KLDKGGGGGGKKKGGKKKGGGGGGKDDK..
..KLDKGGGGGGGKKKKKKGGGGGGGKDDK..
..KLDKGGGGGGGGKKKKGGGGGGGGKDDK..
..KLDKGGGGKKKKKKKKKKKKGGGGKDDK..
..KLDKGGGGKKKKKKKKKKKKGGGGKDDK..
..KLDKGGGGGGGGGKKGGGGGGGGGKDDK..
..KLDKGGGGKKKKKKKKKKKKGGGGKDDK..
..KLDKGGGGKKKKKKKKKKKKGGGGKDDK..
..KLDKGGGGGGGGGKKGGGGGGGGGKDDK..
..KLDKGGGGGGGGGKKGGGGGGGGGKDDK..
..KLDKGGGGGGGGGGGGGGGGGGGGKDDK..
..KLDKKKKKKKKKKKKKKKKKKKKKKDDK..
..KLDDDDDDDDDDDDDDDDDDDDDDDDDK..
..KLDDDDDDDDDDDDDDDDDDDDDDDDDK..
..KLDWWWWDDWWWWDDWWWWDDWWWWDDK..
..KLDLLLLDDLLLLDDLLLLDDLLLLDDK..
..KLDKKKKDDKKKKDDKKKKDDKKKKDDK..
..KLDDDDDDDDDDDDDDDDDDDDDDDDDK..
..KLDWWWWDDWWWWDDWWWWDDRRRRDDK..
..KLDLLLLDDLLLLDDLLLLDDRRRRDDK..
..KLDKKKKDDKKKKDDKKKKDDKKKKDDK..
..KLDDDDDDDDDDDDDDDDDDDDDDDDDK..
...KKKKKKKKKKKKKKKKKKKKKKKKKK...
................................
"""


def parse(art, size):
    rows = [r for r in art.strip("\n").split("\n")]
    assert len(rows) == size, (size, len(rows))
    pixels = []
    for r in rows:
        assert len(r) == size, (size, r)
        pixels.append([None if ch == "." else KEY[ch] for ch in r])
    return pixels


def ico_image(pixels):
    """One icon image: BITMAPINFOHEADER, palette, XOR bitmap, AND mask."""
    size = len(pixels)
    xor_stride = (size * 4 + 31) // 32 * 4
    and_stride = (size + 31) // 32 * 4
    xor = bytearray()
    mask = bytearray()
    for row in reversed(pixels):  # bottom-up
        line = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for x, index in enumerate(row):
            value = 0 if index is None else index
            line[x // 2] |= value << (4 if x % 2 == 0 else 0)
            if index is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        xor += line
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    return header + palette + bytes(xor) + bytes(mask)


def write_ico(path, images):
    data = [ico_image(p) for p in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for pixels, blob in zip(images, data):
        size = len(pixels)
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
    out += b"".join(data)
    with open(path, "wb") as f:
        f.write(out)


def write_png(path, rgba_rows):
    height = len(rgba_rows)
    width = len(rgba_rows[0])
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rgba_rows)

    def chunk(tag, body):
        return (struct.pack(">I", len(body)) + tag + body +
                struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF))

    png = (b"\x89PNG\r\n\x1a\n" +
           chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def to_rgba(pixels, scale, background=None):
    rows = []
    for row in pixels:
        line = []
        for index in row:
            if index is None:
                px = (0, 0, 0, 0) if background is None else background + (255,)
            else:
                px = PALETTE[index] + (255,)
            line.extend([px] * scale)
        rows.extend([line] * scale)
    return rows


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    icon16 = parse(ICON_16, 16)
    icon32 = parse(ICON_32, 32)

    write_ico(os.path.join(root, "res", "tovel.ico"), [icon32, icon16])

    png_dir = os.path.join(root, "res", "icon", "png")
    os.makedirs(png_dir, exist_ok=True)
    for size in (16, 32, 48, 64, 128, 256):
        # 16 and 48 from the small image, the rest from the large one.
        base = icon16 if size in (16, 48) else icon32
        write_png(os.path.join(png_dir, "tovel-%d.png" % size),
                  to_rgba(base, size // len(base)))

    # Preview: both images at 4x and at their own size, on a light band and
    # on a dark one.
    margin = 16
    band = 128 + 2 * margin
    width = margin + 128 + margin + 64 + margin + 32 + margin + 16 + margin
    canvas = []
    for background in ((0xF0, 0xF0, 0xF0), (0x30, 0x30, 0x30)):
        rows = [[background + (255,)] * width for _ in range(band)]
        x = margin
        for pixels, scale in ((icon32, 4), (icon16, 4), (icon32, 1), (icon16, 1)):
            image = to_rgba(pixels, scale, background)
            top = (band - len(image)) // 2
            for y, line in enumerate(image):
                rows[top + y][x:x + len(line)] = line
            x += len(image) + margin
        canvas.extend(rows)
    os.makedirs(os.path.join(root, "docs"), exist_ok=True)
    write_png(os.path.join(root, "docs", "icon-preview.png"), canvas)


if __name__ == "__main__":
    main()
