#!/usr/bin/env python3
"""Draws the program's icon, a small coloured height field seen from above at
an angle, and writes it as resources/tessaly.ico: a 32x32 and a 16x16 image of
16 colours each, with a transparency mask.

Run it again after changing the picture: python3 resources/make_icon.py
"""

import math
import os
import struct

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_GREEN, OLIVE, NAVY, TEAL, SILVER, GREY, GREEN, YELLOW, BLUE, WHITE = (
    0, 2, 3, 4, 6, 7, 8, 10, 11, 12, 15)

# Height bands from low to high: (upper bound, lit colour, shaded colour).
BANDS = [
    (0.22, BLUE, NAVY),
    (0.30, YELLOW, OLIVE),
    (0.55, GREEN, DARK_GREEN),
    (0.75, OLIVE, GREY),
    (0.90, SILVER, GREY),
    (9.99, WHITE, SILVER),
]


def height(u, v):
    """Rolling land with a peak, in 0..1, over the unit square."""
    h = 0.45
    h += 0.40 * math.exp(-((u - 0.62) ** 2 + (v - 0.38) ** 2) * 14.0)
    h += 0.18 * math.sin(u * 7.0 + 0.5) * math.cos(v * 6.0 - 0.3)
    h -= 0.30 * math.exp(-((u - 0.22) ** 2 + (v - 0.75) ** 2) * 18.0)
    return max(0.0, min(1.0, h))


def draw(size):
    """Returns rows (top first) of palette indices, None where transparent."""
    pixels = [[None] * size for _ in range(size)]
    steps = size * 6
    half = size / 2.0
    # Back to front, so nearer land covers what lies behind it.
    for j in range(steps + 1):
        for i in range(steps + 1):
            u, v = i / steps, j / steps
            h = height(u, v)
            # Light from the front left: land that falls away towards it is lit.
            slope = h - height(u, min(1.0, v + 0.03))
            x = half + (u - v) * (size * 0.48)
            y = size * 0.30 + (u + v) * (size * 0.30) - h * size * 0.30
            colour = None
            for bound, lit, shaded in BANDS:
                if h <= bound:
                    colour = lit if slope >= -0.004 else shaded
                    break
            px = int(round(x - 0.5))
            py = int(round(y - 0.5))
            base = int(round(size * 0.30 + (u + v) * (size * 0.30) + size * 0.04))
            for yy in range(py, min(base, size)):
                if 0 <= px < size and 0 <= yy < size:
                    pixels[yy][px] = colour if yy == py else pixels_side(colour, yy - py)
    outline(pixels, size)
    return pixels


def pixels_side(colour, depth):
    """The visible side of the land below its surface: darker earth."""
    return OLIVE if depth < 2 else GREY


def outline(pixels, size):
    """A black rim around the land keeps it readable on any background."""
    solid = [[p is not None for p in row] for row in pixels]
    for y in range(size):
        for x in range(size):
            if solid[y][x]:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if 0 <= nx < size and 0 <= ny < size and solid[ny][nx]:
                    pixels[y][x] = BLACK
                    break


def bitmap_image(pixels, size):
    """The icon's BITMAPINFOHEADER, palette, XOR image and AND mask."""
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    xor_stride = ((size * 4 + 31) // 32) * 4
    and_stride = ((size + 31) // 32) * 4
    xor_rows = []
    and_rows = []
    for row in reversed(pixels):  # bitmaps run bottom-up
        xor = bytearray(xor_stride)
        mask = bytearray(and_stride)
        for x, p in enumerate(row):
            index = 0 if p is None else p
            xor[x // 2] |= index << (4 if x % 2 == 0 else 0)
            if p is None:
                mask[x // 8] |= 0x80 >> (x % 8)
        xor_rows.append(bytes(xor))
        and_rows.append(bytes(mask))
    return header + palette + b''.join(xor_rows) + b''.join(and_rows)


def write_icon(path, sizes):
    images = [(size, bitmap_image(draw(size), size)) for size in sizes]
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b''
    for size, data in images:
        entries += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as out:
        out.write(directory + entries + b''.join(data for _, data in images))


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    write_icon(os.path.join(here, 'tessaly.ico'), [32, 16])
