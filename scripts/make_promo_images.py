#!/usr/bin/env python3
"""Draws the sample cross-promotion pictures of content/ads/promo (one per promoted game).

Each is a landscape card: a sky gradient, rolling hills and the silhouette of the game's
animal under a sun. Pure Python (zlib only), so it runs anywhere the repo does.
"""
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from generated import write_or_check  # noqa: E402

W, H = 640, 320
OUT = os.path.join(os.path.dirname(__file__), "..", "content", "ads", "promo")

GAMES = [
    # name, sky top, sky bottom, hills, animal colour, animal
    ("OceanFamily", (20, 60, 140), (90, 190, 230), (20, 110, 160), (240, 240, 250), "whale"),
    ("DesertFamily", (230, 120, 40), (250, 220, 140), (200, 150, 80), (90, 50, 20), "camel"),
    ("ArcticFamily", (60, 80, 150), (200, 220, 245), (235, 240, 250), (250, 250, 255), "bear"),
]


def lerp(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def inside_animal(kind, x, y):
    cx, cy = W * 0.5, H * 0.62
    dx, dy = (x - cx) / 120.0, (y - cy) / 60.0
    if kind == "whale":
        body = dx * dx + dy * dy * 1.6 < 1.0
        tail = x > cx + 100 and abs(y - (cy - 30 - (x - cx - 100) * 0.8)) < 14 and x < cx + 160
        return body or tail
    if kind == "camel":
        body = dx * dx * 1.2 + dy * dy * 3 < 1.0
        hump = ((x - cx) / 45.0) ** 2 + ((y - cy + 55) / 35.0) ** 2 < 1.0
        neck = cx - 150 < x < cx - 110 and cy - 90 < y < cy
        head = ((x - cx + 150) / 30.0) ** 2 + ((y - cy + 95) / 18.0) ** 2 < 1.0
        legs = any(abs(x - (cx + o)) < 9 for o in (-80, -50, 50, 80)) and cy < y < cy + 85
        return body or hump or neck or head or legs
    body = dx * dx * 1.1 + dy * dy * 2.2 < 1.0
    head = ((x - cx + 125) / 38.0) ** 2 + ((y - cy + 20) / 30.0) ** 2 < 1.0
    ears = any(((x - (cx + ox)) / 10.0) ** 2 + ((y - (cy - 48)) / 10.0) ** 2 < 1.0 for ox in (-145, -110))
    legs = any(abs(x - (cx + o)) < 16 for o in (-70, -30, 40, 80)) and cy < y < cy + 80
    return body or head or ears or legs


def draw(game):
    name, top, bottom, hills, animal, kind = game
    rows = []
    for y in range(H):
        row = bytearray([0])  # filter: none
        sky = lerp(top, bottom, y / H)
        for x in range(W):
            c = sky
            sun = math.hypot(x - W * 0.8, y - H * 0.25)
            if sun < 40:
                c = (255, 240, 170)
            hill = H * 0.72 + 18 * math.sin(x / 70.0) + 10 * math.sin(x / 23.0 + 1.0)
            if y > hill:
                c = lerp(hills, (0, 0, 0), min(0.45, (y - hill) / H))
            if inside_animal(kind, x, y):
                c = animal
            border = min(x, y, W - 1 - x, H - 1 - y)
            if border < 6:
                c = (255, 255, 255)
            row += bytes(c) + b"\xff"
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    return os.path.join(OUT, name + ".png"), png


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    sys.exit(write_or_check(dict(draw(g) for g in GAMES), "scripts/make_promo_images.py"))
