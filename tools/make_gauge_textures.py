#!/usr/bin/env python3
"""Writes the gauge textures (content/textures/gauge_*.png): small vertical gradients
the self-drawn panels stretch over their bars. Standard library only."""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generated import write_or_check  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "content", "textures")

# name: (top colour, bottom colour), RGBA 0..255
TEXTURES = {
    "gauge_frame": ((30, 34, 40, 200), (12, 14, 18, 200)),
    "gauge_border": ((20, 20, 20, 220), (50, 50, 50, 220)),
    "gauge_health": ((235, 80, 70, 255), (150, 25, 25, 255)),
    "gauge_mana": ((90, 170, 250, 255), (30, 80, 170, 255)),
    "gauge_exp": ((140, 235, 120, 255), (50, 140, 40, 255)),
}
W, H = 4, 16


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(top, bottom):
    rows = b""
    for y in range(H):
        t = y / (H - 1)
        px = bytes(round(a + (b - a) * t) for a, b in zip(top, bottom))
        rows += b"\x00" + px * W
    header = struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main():
    os.makedirs(OUT, exist_ok=True)
    return write_or_check({os.path.join(OUT, name + ".png"): png(top, bottom) for name, (top, bottom) in TEXTURES.items()},
                          "tools/make_gauge_textures.py")


if __name__ == "__main__":
    sys.exit(main())
