#!/usr/bin/env python3
"""Draws the house-ad cards the desktop ad network shows (content/textures/ads/*.png).

Each card is a landscape at dusk, dawn or noon with an animal family in silhouette; the
lines of text are drawn by the game over the lower left, so that corner stays calm.
Standard library only: run `python3 tools/make_house_ads.py` from the repository root.
"""
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generated import write_or_check  # noqa: E402

W, H = 960, 540
OUT = os.path.join(os.path.dirname(__file__), "..", "content", "textures", "ads")


def png(rows):
    raw = b"".join(b"\x00" + bytes(v for p in r for v in p) for r in rows)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    return data


def lerp(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


class Canvas:
    def __init__(self, top, bottom):
        self.px = [[lerp(top, bottom, y / (H - 1)) for _ in range(W)] for y in range(H)]

    def set(self, x, y, c, a=1.0):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c if a >= 1.0 else lerp(self.px[y][x], c, a)

    def disc(self, cx, cy, r, c, a=1.0):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                d = math.hypot(x - cx, y - cy)
                if d <= r:
                    self.set(x, y, c, a * min(1.0, r - d + 0.5))

    def ellipse(self, cx, cy, rx, ry, c, angle=0.0):
        ca, sa = math.cos(angle), math.sin(angle)
        r = max(rx, ry)
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                dx, dy = x - cx, y - cy
                u, v = dx * ca + dy * sa, -dx * sa + dy * ca
                if (u / rx) ** 2 + (v / ry) ** 2 <= 1.0:
                    self.set(x, y, c)

    def poly(self, pts, c):
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            xs = []
            for i in range(len(pts)):
                (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % len(pts)]
                if (y1 <= y < y2) or (y2 <= y < y1):
                    xs.append(x1 + (y - y1) * (x2 - x1) / (y2 - y1))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(int(xs[i]), int(xs[i + 1]) + 1):
                    self.set(x, y, c)

    def hills(self, base, amp, freq, phase, c):
        for x in range(W):
            top = int(base - amp * (math.sin(x * freq + phase) * 0.6 + math.sin(x * freq * 2.3 + phase * 1.7) * 0.4))
            for y in range(max(0, top), H):
                self.px[y][x] = c


def animal(cv, x, ground, s, c, cat=False, facing=1):
    """A four-legged silhouette standing on `ground`, `s` its body length."""
    leg = s * 0.42
    body_y = ground - leg - s * 0.12
    cv.ellipse(x, body_y, s * 0.5, s * 0.2, c)
    for lx in (-0.34, -0.2, 0.22, 0.36):
        cv.poly([(x + lx * s - s * 0.04, body_y), (x + lx * s + s * 0.04, body_y),
                 (x + lx * s + s * 0.03, ground), (x + lx * s - s * 0.03, ground)], c)
    hx = x + facing * s * 0.55
    hy = body_y - s * (0.12 if cat else 0.2)
    cv.poly([(x + facing * s * 0.3, body_y - s * 0.1), (hx, hy - s * 0.05), (hx, hy + s * 0.12),
             (x + facing * s * 0.3, body_y + s * 0.1)], c)
    cv.disc(hx, hy, s * (0.17 if cat else 0.15), c)
    snout = s * (0.1 if cat else 0.2)
    cv.ellipse(hx + facing * snout, hy + s * 0.05, s * 0.12, s * 0.07, c)
    for ex in (-0.08, 0.06):
        tip = hy - s * (0.24 if cat else 0.32)
        cv.poly([(hx + ex * s - s * 0.05, hy - s * 0.08), (hx + ex * s + s * 0.05, hy - s * 0.08),
                 (hx + ex * s, tip)], c)
    tx = x - facing * s * 0.5
    if cat:
        for i in range(24):
            t = i / 23
            cv.disc(tx - facing * t * s * 0.5, body_y - s * 0.05 + math.sin(t * 3.0) * s * 0.25, s * 0.05, c)
    else:
        cv.ellipse(tx - facing * s * 0.12, body_y + s * 0.12, s * 0.26, s * 0.07, c, angle=-facing * 0.55)


def stars(cv, n, seed):
    v = seed
    for _ in range(n):
        v = (v * 1103515245 + 12345) % 2 ** 31
        x = v % W
        v = (v * 1103515245 + 12345) % 2 ** 31
        y = v % (H // 2)
        cv.set(x, y, (255, 250, 230), 0.8)


def wolves():
    cv = Canvas((22, 30, 72), (214, 120, 96))
    stars(cv, 90, 7)
    cv.disc(720, 130, 64, (255, 244, 214))
    cv.hills(330, 40, 0.006, 1.0, (86, 70, 104))
    cv.hills(400, 30, 0.01, 2.0, (52, 44, 74))
    c = (24, 20, 36)
    cv.hills(470, 18, 0.004, 0.3, c)
    animal(cv, 620, 470, 170, c, facing=1)
    animal(cv, 800, 470, 120, c, facing=-1)
    animal(cv, 470, 470, 70, c, facing=1)
    return cv


def big_cats():
    cv = Canvas((252, 214, 120), (246, 150, 64))
    cv.disc(300, 160, 90, (255, 236, 170))
    cv.hills(380, 26, 0.005, 0.5, (196, 120, 60))
    c = (70, 40, 24)
    # An acacia on the ridge.
    cv.poly([(868, 420), (878, 420), (882, 300), (864, 300)], c)
    cv.ellipse(870, 290, 110, 26, c)
    cv.hills(450, 10, 0.003, 1.4, (120, 70, 36))
    cv.hills(480, 8, 0.006, 0.2, c)
    animal(cv, 640, 480, 200, c, cat=True, facing=-1)
    animal(cv, 450, 480, 90, c, cat=True, facing=1)
    return cv


def river():
    cv = Canvas((120, 196, 240), (210, 236, 246))
    cv.disc(820, 100, 50, (255, 252, 228))
    cv.hills(300, 50, 0.007, 2.5, (104, 160, 120))
    cv.hills(360, 30, 0.011, 0.7, (64, 126, 84))
    c = (30, 60, 44)
    cv.hills(392, 6, 0.02, 0.0, c)
    for x in range(0, W, 36):
        cv.poly([(x, 392), (x + 6, 392), (x + 3, 340 - (x * 7) % 30)], c)
    for y in range(430, H):
        t = (y - 430) / (H - 430)
        for x in range(W):
            wave = 0.5 + 0.5 * math.sin(x * 0.05 + y * 0.6)
            cv.px[y][x] = lerp((70, 140, 200), (40, 96, 160), t * 0.7 + wave * 0.15)
    animal(cv, 690, 392, 150, c, facing=-1)
    animal(cv, 540, 392, 80, c, facing=-1)
    return cv


def main():
    os.makedirs(OUT, exist_ok=True)
    cards = (("card_wolves", wolves), ("card_bigcats", big_cats), ("card_river", river))
    return write_or_check({os.path.join(OUT, name + ".png"): png(draw().px) for name, draw in cards},
                          "tools/make_house_ads.py")


if __name__ == "__main__":
    sys.exit(main())
