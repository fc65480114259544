#!/usr/bin/env python3
"""Draws the program icon, a halved boiled egg, from one description.

Writes beside this script:
- yudetama.ico: the classic picture, 32 x 32 in 16 colours (the version
  window shows it);
- yudetama-timer.ico: the program's icon for Windows at every size it asks
  for (16, 20, 24, 32, 40, 48, 64: 32-bit with alpha; 256: PNG);
- yudetama.svg: the scalable picture, and png/yudetama-timer-<size>.png at
  16, 24, 32, 48, 64, 128 and 256 for the Linux desktop's icon theme.
The sized pictures are the same shapes drawn smoothly at each size. Only the
standard library is used, so the outputs can be regenerated anywhere:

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


ICO_SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
PNG_SIZES = (16, 24, 32, 48, 64, 128, 256)
SAMPLES = 4  # per pixel and axis


def smooth(size):
    """The picture at size x size as rows of (r, g, b, a), anti-aliased.

    The same layers as the SVG: the white's shadow, the lit white, the yolk
    with its rim and shine, and the outline; lines keep at least one pixel.
    """
    unit = SIZE / size  # picture units per pixel
    line = max(1.0, unit)  # outline and rim width in picture units
    rim_r = YOLK_R - 0.5
    shrink = 1.0 - line / EGG_A

    def colour(x, y):
        if not in_egg(x, y):
            return None
        inner = CX + (x - CX) / shrink, CY + (y - CY) / shrink
        if not in_egg(*inner):
            return BLACK
        d = math.hypot(x - YOLK_X, y - YOLK_Y)
        if d < rim_r + line / 2:
            if d > rim_r - line / 2:
                return OLIVE
            if in_circle(x, y, SHINE_X, SHINE_Y, SHINE_R):
                return WHITE
            return YELLOW
        if in_egg(x, y, SHADE_DX, SHADE_DY):
            return WHITE
        return SILVER

    rows = []
    n = SAMPLES
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0
            for sy in range(n):
                for sx in range(n):
                    c = colour((px + (sx + 0.5) / n) * unit, (py + (sy + 0.5) / n) * unit)
                    if c is not None:
                        cr, cg, cb = PALETTE[c]
                        r, g, b, a = r + cr, g + cg, b + cb, a + 1
            if a:
                row.append((round(r / a), round(g / a), round(b / a), round(255 * a / (n * n))))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def rgba_png(rows):
    size = len(rows)
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def bgra_dib(rows):
    """A 32-bit icon image: BGRA bottom-up, then its (unused) AND mask."""
    size = len(rows)
    xor = b"".join(bytes(v for (r, g, b, a) in rows[y] for v in (b, g, r, a))
                   for y in reversed(range(size)))
    stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in reversed(range(size)):
        bits = bytearray(stride)
        for x, (_, _, _, a) in enumerate(rows[y]):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + bytes(mask)


def sized_ico(pictures):
    images = []
    for size in ICO_SIZES:
        data = rgba_png(pictures[size]) if size >= 256 else bgra_dib(pictures[size])
        images.append((size, data))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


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
    pictures = {size: smooth(size) for size in sorted(set(ICO_SIZES) | set(PNG_SIZES))}
    with open(os.path.join(here, "yudetama-timer.ico"), "wb") as f:
        f.write(sized_ico(pictures))
    os.makedirs(os.path.join(here, "png"), exist_ok=True)
    for size in PNG_SIZES:
        with open(os.path.join(here, "png", "yudetama-timer-%d.png" % size), "wb") as f:
            f.write(rgba_png(pictures[size]))
    if len(argv) == 3 and argv[1] == "--preview":
        with open(argv[2], "wb") as f:
            f.write(png_bytes(img, 8))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
