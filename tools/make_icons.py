#!/usr/bin/env python3
"""Draws the program's icon, a leopard's paw on a green disc, at the sizes desktops look for
(48, 64, 128 and 256 pixels) into packaging/icons/hicolor/<size>x<size>/apps/, where the
installation takes them from. Each pixel averages 4x4 samples, so the small sizes keep smooth
edges.

Run from the repository root: python3 tools/make_icons.py (--check compares with the committed
files). Standard library only; the output is committed.
"""
import math
import os
import struct
import sys
import zlib

from generated import write_or_check

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ICONS = os.path.join(ROOT, "packaging", "icons", "hicolor")
SIZES = (48, 64, 128, 256)
NAME = "io.wildkin.Wildkin.png"
SAMPLES = 4

# The drawing on a 256-pixel grid: the disc, and the paw's pad and four toes (x, y, radius).
DISC = 120
PADS = ((128, 150, 38), (84, 100, 17), (112, 78, 17), (144, 78, 17), (172, 100, 17))
PAW = (248, 208, 120)
RIM, CENTRE = (30, 80, 50), (70, 140, 80)


def colour(x, y):
    """RGBA at a point of the 256 grid; None outside the disc."""
    r = math.hypot(x - 128, y - 128)
    if r > DISC:
        return None
    for px, py, pr in PADS:
        if math.hypot(x - px, y - py) < pr:
            return PAW
    t = r / DISC
    return tuple(CENTRE[i] + (RIM[i] - CENTRE[i]) * t for i in range(3))


def pixel(x, y, size):
    scale = 256 / size
    rgb = [0.0, 0.0, 0.0]
    covered = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            c = colour((x + (sx + 0.5) / SAMPLES) * scale, (y + (sy + 0.5) / SAMPLES) * scale)
            if c is not None:
                covered += 1
                for i in range(3):
                    rgb[i] += c[i]
    if not covered:
        return (0, 0, 0, 0)
    return tuple(int(round(v / covered)) for v in rgb) + (int(round(255 * covered / SAMPLES**2)),)


def png(size):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y, size)) for x in range(size)) for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    head = chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    return b"\x89PNG\r\n\x1a\n" + head + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main():
    outputs = {}
    for size in SIZES:
        folder = os.path.join(ICONS, f"{size}x{size}", "apps")
        if "--check" not in sys.argv:
            os.makedirs(folder, exist_ok=True)
        outputs[os.path.join(folder, NAME)] = png(size)
    return write_or_check(outputs, "python3 tools/make_icons.py")


if __name__ == "__main__":
    sys.exit(main())
