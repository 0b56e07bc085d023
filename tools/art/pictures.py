#!/usr/bin/env python3
"""Compares two renders of a picture (8-bit PNG): `pictures.py --compare A B`. Blender's path
tracer gives the same picture from run to run only up to its noise, so the pixels may differ
a little; their shape (where a picture is transparent) and their mean colour may not.
Exit status 1 when they differ. Standard library only."""
import struct
import sys
import zlib

CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}


def read(path):
    """(width, height, channels, rows of bytes) of a non-interlaced 8-bit PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG" % path)
    off, idat, head = 8, b"", None
    while off + 8 <= len(data):
        size, kind = struct.unpack_from(">I4s", data, off)
        body = data[off + 8:off + 8 + size]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        off += 12 + size
    w, h, depth, colour, _, _, interlace = head
    if depth != 8 or interlace or colour not in CHANNELS:
        raise ValueError("%s: only 8-bit, non-interlaced PNGs" % path)
    n = CHANNELS[colour]
    raw = zlib.decompress(idat)
    stride = w * n
    rows, prev = [], bytearray(stride)
    for y in range(h):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - n] if i >= n else 0
            b = prev[i]
            c = prev[i - n] if i >= n else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, n, rows


def compare(a_path, b_path, mean_tol=2.0, shape_tol=0.002):
    wa, ha, na, ra = read(a_path)
    wb, hb, nb, rb = read(b_path)
    if (wa, ha, na) != (wb, hb, nb):
        return ["size %dx%d (%d channels) against %dx%d (%d)" % (wa, ha, na, wb, hb, nb)]
    total, shape = 0, 0
    for x, y in zip(ra, rb):
        total += sum(abs(p - q) for p, q in zip(x, y))
        if na == 4:
            shape += sum((x[i] > 127) != (y[i] > 127) for i in range(3, len(x), 4))
    problems = []
    mean = total / (wa * ha * na)
    if mean > mean_tol:
        problems.append("pixels differ by %.2f on average" % mean)
    if shape > shape_tol * wa * ha:
        problems.append("%d pixels changed from clear to covered" % shape)
    return problems


def main(argv):
    if len(argv) != 3 or argv[0] != "--compare":
        print("usage: pictures.py --compare A.png B.png")
        return 2
    problems = compare(argv[1], argv[2])
    for p in problems:
        print("%s: %s" % (argv[2], p))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
