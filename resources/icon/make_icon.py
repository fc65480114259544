#!/usr/bin/env python3
"""Draws the program icon, a halved boiled egg, from one description.

Writes yudetama.ico (32 x 32, 16 colours, for Windows) and yudetama.svg
(scalable, for Linux desktops) beside this script. Only the standard library
is used, so the outputs can be regenerated anywhere:

    python3 resources/icon/make_icon.py [--preview preview.png]

The preview is an 8x enlargement of the 32 x 32 picture, for looking at it.
"""

import math
import os
import struct
import sys
import zlib

SIZE = 32

# The 16 colours of the classic palette; the icon uses the standard set so
# that it looks the same on a 16-colour display.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, OLIVE, SILVER, YELLOW, WHITE = 0, 3, 7, 11, 15

# The egg white: an egg curve around (CX, CY), wider towards the bottom.
CX, CY = 16.0, 16.5
EGG_A, EGG_B, EGG_K = 11.0, 14.5, 0.18
# The yolk: a circle a little below the middle, with a small shine.
YOLK_X, YOLK_Y, YOLK_R = 16.0, 18.5, 6.6
SHINE_X, SHINE_Y, SHINE_R = 13.6, 16.0, 1.6
# The shadow on the white: the part not covered by the egg moved up-left.
SHADE_DX, SHADE_DY = -2.0, -2.0


def egg_half_width(y):
    """Half the egg's width at height y (relative to its centre); 0 outside."""
    t = y / EGG_B
    if abs(t) >= 1.0:
        return 0.0
    return EGG_A * math.sqrt(1.0 - t * t) * (1.0 + EGG_K * t)


def in_egg(x, y, dx=0.0, dy=0.0):
    ry = y - CY - dy
    return abs(x - CX - dx) < egg_half_width(ry)


def in_circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 < r * r


def raster():
    """The 32 x 32 picture as palette indexes; None where transparent."""
    inside = [[in_egg(x + 0.5, y + 0.5) for x in range(SIZE)] for y in range(SIZE)]
    yolk = [[in_circle(x + 0.5, y + 0.5, YOLK_X, YOLK_Y, YOLK_R) for x in range(SIZE)]
            for y in range(SIZE)]
    img = [[None] * SIZE for _ in range(SIZE)]

    def edge(mask, x, y):
        for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
            if not (0 <= nx < SIZE and 0 <= ny < SIZE) or not mask[ny][nx]:
                return True
        return False

    for y in range(SIZE):
        for x in range(SIZE):
            if not inside[y][x]:
                continue
            px, py = x + 0.5, y + 0.5
            if edge(inside, x, y):
                img[y][x] = BLACK
            elif yolk[y][x]:
                if edge(yolk, x, y):
                    img[y][x] = OLIVE
                elif in_circle(px, py, SHINE_X, SHINE_Y, SHINE_R):
                    img[y][x] = WHITE
                else:
                    img[y][x] = YELLOW
            elif in_egg(px, py, SHADE_DX, SHADE_DY):
                img[y][x] = WHITE
            else:
                img[y][x] = SILVER
    return img


def ico_bytes(img):
    """A 32 x 32, 4-bit icon with its transparency mask."""
    xor_rows, and_rows = [], []
    for y in reversed(range(SIZE)):  # bottom-up
        row = bytearray()
        for x in range(0, SIZE, 2):
            hi = img[y][x] or 0
            lo = img[y][x + 1] or 0
            row.append((hi << 4) | lo)
        xor_rows.append(bytes(row))
        bits = 0
        for x in range(SIZE):
            bits = (bits << 1) | (1 if img[y][x] is None else 0)
        and_rows.append(struct.pack(">I", bits))
    xor_data = b"".join(xor_rows)
    and_data = b"".join(and_rows)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0,
                         len(xor_data) + len(and_data), 0, 0, 16, 0)
    image = header + palette + xor_data + and_data
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return icondir + entry + image


def egg_outline(n=48):
    """Points around the egg, clockwise from the top."""
    pts = []
    for i in range(n):
        a = 2.0 * math.pi * i / n
        t = -math.cos(a)  # -1 at the top, 1 at the bottom
        y = CY + EGG_B * t
        side = 1.0 if math.sin(a) >= 0 else -1.0
        pts.append((CX + side * egg_half_width(EGG_B * t) if abs(t) < 1 else CX, y))
    return pts


def smooth_path(pts):
    """A closed Catmull-Rom curve through the points, as SVG cubic Beziers."""
    n = len(pts)
    out = ["M%.2f %.2f" % pts[0]]
    for i in range(n):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[(i + 1) % n], pts[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        out.append("C%.2f %.2f %.2f %.2f %.2f %.2f" % (c1 + c2 + p2))
    return " ".join(out) + " Z"


def hexcolour(i):
    return "#%02x%02x%02x" % PALETTE[i]


def svg_text():
    egg = smooth_path(egg_outline())
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<!-- Yudetama Timer: a halved boiled egg. Generated by make_icon.py. -->
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
     version="1.1" width="32" height="32" viewBox="0 0 32 32">
  <defs>
    <path id="egg" d="{egg}"/>
    <clipPath id="inside"><use xlink:href="#egg"/></clipPath>
  </defs>
  <use xlink:href="#egg" fill="{hexcolour(SILVER)}"/>
  <g clip-path="url(#inside)">
    <use xlink:href="#egg" fill="{hexcolour(WHITE)}" transform="translate({SHADE_DX} {SHADE_DY})"/>
  </g>
  <circle cx="{YOLK_X}" cy="{YOLK_Y}" r="{YOLK_R - 0.5}" fill="{hexcolour(YELLOW)}"
          stroke="{hexcolour(OLIVE)}" stroke-width="1"/>
  <circle cx="{SHINE_X}" cy="{SHINE_Y}" r="{SHINE_R}" fill="{hexcolour(WHITE)}"/>
  <use xlink:href="#egg" fill="none" stroke="{hexcolour(BLACK)}" stroke-width="1"
       transform="translate({CX} {CY}) scale(0.97) translate({-CX} {-CY})"/>
</svg>
"""


def png_bytes(img, scale):
    """An enlarged RGB preview; transparent pixels show as a light check."""
    rows = []
    for y in range(SIZE * scale):
        row = bytearray([0])
        for x in range(SIZE * scale):
            c = img[y // scale][x // scale]
            if c is None:
                rgb = (230, 230, 230) if ((x // 4 + y // 4) % 2) else (250, 250, 250)
            else:
                rgb = PALETTE[c]
            row.extend(rgb)
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    w = h = SIZE * scale
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    img = raster()
    with open(os.path.join(here, "yudetama.ico"), "wb") as f:
        f.write(ico_bytes(img))
    with open(os.path.join(here, "yudetama.svg"), "w", encoding="utf-8", newline="\n") as f:
        f.write(svg_text())
    if len(argv) == 3 and argv[1] == "--preview":
        with open(argv[2], "wb") as f:
            f.write(png_bytes(img, 8))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
