#!/usr/bin/env python3
"""Draws the kid care screen's pictures (content/textures/care_*.png): the care items, the feeding bowl and play mat, the drop highlight and the effects.

Every picture is a stack of shapes given by signed distance functions, each filled and
outlined, antialiased over one pixel. Standard library only (zlib + struct PNG writer).
Run `python3 tools/make_care_sprites.py` after changing a shape; --check only compares.
The kid itself (care_kid_*.png) is rendered from the cub's model by tools/art/animals.py.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from generated import write_or_check  # noqa: E402

OUT = Path(__file__).resolve().parent.parent / "content" / "textures"
INK = (60, 36, 22, 255)  # the outline of everything drawn here


# ---- shapes: signed distance in pixels, negative inside ------------------------------

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry):
    # Scaled circle: close enough to a true distance for shapes this round.
    def d(x, y):
        k = math.hypot((x - cx) / rx, (y - cy) / ry)
        return (k - 1.0) * min(rx, ry)
    return d


def box(cx, cy, hw, hh, r=0.0, angle=0.0):
    ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))

    def d(x, y):
        px, py = x - cx, y - cy
        px, py = ca * px + sa * py, -sa * px + ca * py
        qx, qy = abs(px) - hw + r, abs(py) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d


def capsule(ax, ay, bx, by, r):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - r
    return d


def triangle(p0, p1, p2, r=0.0):
    """A triangle with corners rounded by r (the corners are moved in by r first)."""
    pts = [p0, p1, p2]
    cx, cy = sum(p[0] for p in pts) / 3, sum(p[1] for p in pts) / 3

    def shrink(p):
        dx, dy = p[0] - cx, p[1] - cy
        n = math.hypot(dx, dy)
        return (p[0] - dx / n * r * 2, p[1] - dy / n * r * 2)
    pts = [shrink(p) for p in pts]

    def d(x, y):
        best, sides = 1e9, set()
        for i in range(3):
            (ax, ay), (bx, by) = pts[i], pts[(i + 1) % 3]
            vx, vy, px, py = bx - ax, by - ay, x - ax, y - ay
            t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(px - vx * t, py - vy * t))
            sides.add(vx * py - vy * px >= 0)
        return (-best if len(sides) == 1 else best) - r
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def cut(shape, hole):
    return lambda x, y: max(shape(x, y), -hole(x, y))


def heart(cx, cy, s):
    return union(circle(cx - s * 0.5, cy - s * 0.25, s * 0.55), circle(cx + s * 0.5, cy - s * 0.25, s * 0.55),
                 triangle((cx - s * 1.02, cy), (cx + s * 1.02, cy), (cx, cy + s * 1.15), s * 0.08))


def polygon(points):
    """Any simple polygon: distance to its nearest edge, inside by the crossing rule."""
    def d(x, y):
        best, inside = 1e9, False
        for i in range(len(points)):
            (ax, ay), (bx, by) = points[i], points[i - 1]
            vx, vy, px, py = bx - ax, by - ay, x - ax, y - ay
            t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(px - vx * t, py - vy * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * vx / vy:
                inside = not inside
        return -best if inside else best
    return d


def star(cx, cy, ro, ri, n=5):
    pts = []
    for i in range(2 * n):
        a = -math.pi / 2 + i * math.pi / n
        r = ro if i % 2 == 0 else ri
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


# ---- drawing ---------------------------------------------------------------------------

def layer(shape, fill, outline=INK, width=3.0, shade=None):
    """shade: (dx, dy, amount): a soft light from that side, so shapes read as round."""
    return (shape, fill, outline, width, shade)


def render(w, h, layers):
    px = bytearray(w * h * 4)
    for y in range(h):
        for x in range(w):
            sx, sy = x + 0.5, y + 0.5
            r = g = b = a = 0.0
            for shape, fill, outline, width, shade in layers:
                d = shape(sx, sy)
                cover = max(0.0, min(1.0, 0.5 - d))
                if cover <= 0.0:
                    continue
                inner = max(0.0, min(1.0, 0.5 - (d + width))) if outline else 1.0
                fr, fg, fb, fa = fill
                if shade:
                    # lighter where the edge faces the light, darker on the far side
                    dx, dy, amount = shade
                    t = max(-1.0, min(1.0, (shape(sx + dx, sy + dy) - d) / math.hypot(dx, dy)))
                    k = 1.0 + amount * t
                    fr, fg, fb = (min(255.0, c * k) for c in (fr, fg, fb))
                if outline:
                    orr, og, ob, oa = outline
                    cr, cg, cb = (orr + (fr - orr) * inner, og + (fg - og) * inner, ob + (fb - ob) * inner)
                    ca = (oa + (fa - oa) * inner) / 255.0 * cover
                else:
                    cr, cg, cb, ca = fr, fg, fb, fa / 255.0 * cover
                # "over", premultiplied inside the loop
                r = cr * ca + r * (1 - ca)
                g = cg * ca + g * (1 - ca)
                b = cb * ca + b * (1 - ca)
                a = ca + a * (1 - ca)
            i = (y * w + x) * 4
            if a > 0:
                px[i:i + 4] = bytes((round(r / a), round(g / a), round(b / a), round(a * 255)))
    return w, h, bytes(px)


def radial(w, h, colour, power=1.6):
    """A soft round glow, strongest in the middle, no outline."""
    px = bytearray(w * h * 4)
    for y in range(h):
        for x in range(w):
            k = math.hypot((x + 0.5 - w / 2) / (w / 2), (y + 0.5 - h / 2) / (h / 2))
            v = max(0.0, 1.0 - k) ** power
            ring = max(0.0, 1.0 - abs(k - 0.82) / 0.08) * 0.7  # a brighter rim marks the edge
            a = min(1.0, v * 0.8 + ring)
            i = (y * w + x) * 4
            px[i:i + 4] = bytes((colour[0], colour[1], colour[2], round(a * colour[3])))
    return w, h, bytes(px)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(image):
    w, h, px = image
    rows = b"".join(b"\x00" + px[y * w * 4:(y + 1) * w * 4] for y in range(h))
    header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


# ---- the pictures (y grows downwards, as in the file) ----------------------------------

WHITE = (255, 255, 255, 255)
BONE_C = (246, 238, 214, 255)
LIGHT = (-6, -6, 0.18)  # from the top left


def bone():
    return render(160, 64, [layer(union(box(80, 32, 54, 14, 6), circle(28, 20, 15), circle(28, 44, 15),
                                        circle(132, 20, 15), circle(132, 44, 15)), BONE_C, shade=LIGHT)])


def toy():
    ball = circle(48, 48, 42)
    return render(96, 96, [
        layer(ball, (222, 52, 52, 255), shade=LIGHT),
        layer(lambda x, y: max(ball(x, y) + 3, abs(y - 48) - 9), (255, 226, 80, 255), outline=None),
        layer(lambda x, y: max(ball(x, y) + 3, abs(x - 48) - 7), (60, 120, 220, 255), outline=None),
        layer(ellipse(32, 30, 10, 6), (255, 255, 255, 150), outline=None),
    ])


def soap():
    return render(112, 96, [
        layer(box(56, 62, 46, 26, 14), (120, 196, 240, 255), shade=LIGHT),
        layer(box(56, 54, 30, 10, 8), (200, 236, 255, 255), width=2),
        layer(circle(78, 22, 14), (226, 246, 255, 220), width=2.5),
        layer(circle(52, 16, 9), (226, 246, 255, 220), width=2.5),
        layer(circle(94, 40, 7), (226, 246, 255, 220), width=2),
    ])


def cake():
    return render(112, 104, [
        layer(box(56, 72, 46, 26, 6), (214, 150, 88, 255), shade=LIGHT),
        layer(box(56, 66, 46, 5, 2), (250, 240, 230, 255), width=0, outline=None),
        layer(union(box(56, 44, 48, 10, 8), *[circle(x, 54, 8) for x in (22, 44, 68, 90)]),
              (255, 200, 216, 255)),
        layer(circle(56, 24, 12), (212, 30, 50, 255), shade=LIGHT),
        layer(capsule(58, 12, 66, 2, 2), (60, 120, 40, 255), width=0),
    ])


def milk():
    body = union(box(40, 74, 28, 38, 10), triangle((14, 46), (66, 46), (40, 22), 4), box(40, 20, 14, 8, 3))
    return render(80, 120, [
        layer(body, (250, 250, 250, 255), shade=LIGHT),
        layer(box(40, 18, 15, 9, 3), (70, 120, 220, 255)),
        layer(box(40, 80, 28, 14, 0), (90, 150, 235, 255), outline=None),
        layer(circle(40, 80, 9), WHITE, outline=None),
    ])


def bowl():
    return render(192, 96, [
        layer(ellipse(96, 30, 84, 16), (120, 60, 40, 255)),  # the inside seen from above
        layer(cut(ellipse(96, 44, 90, 42), box(96, 0, 96, 30)), (214, 80, 64, 255), shade=LIGHT),
        layer(box(96, 32, 84, 3, 2), (240, 130, 110, 255), outline=None),
    ])


def mat():
    stripes = [layer(lambda x, y, k=k: max(ellipse(160, 64, 146, 50)(x, y) + 8, abs(x - 160 - k) - 9),
                     (248, 226, 140, 255), outline=None) for k in (-90, -30, 30, 90)]
    return render(320, 128, [layer(ellipse(160, 64, 150, 54), (120, 170, 220, 255), shade=LIGHT), *stripes])


def glow():
    return radial(128, 128, (255, 250, 150, 255))


def heart_fx():
    return render(64, 64, [layer(heart(32, 26, 22), (240, 70, 120, 255), shade=LIGHT)])


def sparkle():
    return render(64, 64, [layer(star(32, 34, 29, 14), (255, 210, 60, 255), shade=LIGHT)])


def bubbles():
    return render(192, 128, [layer(circle(x, y, r), (220, 244, 255, 170), outline=(120, 180, 220, 255), width=2.5)
                             for x, y, r in ((40, 70, 28), (100, 44, 34), (150, 84, 26), (84, 100, 18),
                                             (160, 30, 14), (20, 28, 12))])


def hand_right():
    """The guide's pointing hand, index finger to the right."""
    skin = (255, 230, 190, 255)
    fingers = [capsule(30, y, 52, y, 7) for y in (44, 56, 67)]
    return render(112, 88, [
        layer(union(box(34, 50, 22, 24, 12), capsule(40, 30, 96, 30, 9), *fingers, capsule(22, 30, 34, 18, 7)),
              skin, shade=LIGHT),
        *[layer(capsule(44, y - 5, 52, y - 5, 0.5), skin, width=1.5) for y in (56, 67)],
        layer(box(8, 50, 8, 22, 4), (90, 150, 230, 255)),  # the cuff
    ])


def mirrored(draw):
    def flipped():
        w, h, px = draw()
        rows = [px[y * w * 4:(y + 1) * w * 4] for y in range(h)]
        out = b"".join(b"".join(row[x * 4:x * 4 + 4] for x in reversed(range(w))) for row in rows)
        return w, h, out
    return flipped


def turned_down(draw):
    """A quarter turn clockwise: a hand pointing right then points down."""
    def turned():
        w, h, px = draw()
        out = bytearray(w * h * 4)
        for y in range(w):  # rows of the turned picture, h wide and w high
            for x in range(h):
                src, dst = ((h - 1 - x) * w + y) * 4, (y * h + x) * 4
                out[dst:dst + 4] = px[src:src + 4]
        return h, w, bytes(out)
    return turned


PICTURES = {
    "care_bone": bone, "care_toy": toy, "care_soap": soap, "care_cake": cake, "care_milk": milk,
    "care_bowl": bowl, "care_mat": mat, "care_glow": glow,
    "care_hand_right": hand_right, "care_hand_left": mirrored(hand_right),
    "care_hand_down": turned_down(hand_right),
    "care_heart": heart_fx, "care_sparkle": sparkle, "care_bubbles": bubbles,
}


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    return write_or_check({OUT / (name + ".png"): png(draw()) for name, draw in PICTURES.items()},
                          "tools/make_care_sprites.py")


if __name__ == "__main__":
    sys.exit(main())
