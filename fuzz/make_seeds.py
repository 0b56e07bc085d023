#!/usr/bin/env python3
"""Small generated seed files for the image harnesses: PGM height images and PNGs of every
colour type and bit depth the reader handles, plus a few broken ones.

usage: make_seeds.py TERRAIN_DIR PNG_DIR"""
import os
import struct
import sys
import zlib


def pgm(side, maxval, broken=None):
    bpp = 2 if maxval > 255 else 1
    data = bytearray()
    for j in range(side):
        for i in range(side):
            v = (i * 7 + j * 13) % (maxval + 1)
            data += struct.pack(">H", v) if bpp == 2 else bytes([v])
    head = b"P5\n# seed\n%d %d\n%d\n" % (side, side, maxval)
    if broken == "short":
        return head + bytes(data[: len(data) // 2])
    if broken == "wide":
        return b"P5 %d %d %d\n" % (side + 1, side, maxval) + bytes(data)
    return head + bytes(data)


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def png(w, h, colour, depth, palette=False, trns=False):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    bits_per_row = w * channels * depth
    row_bytes = (bits_per_row + 7) // 8
    raw = bytearray()
    for y in range(h):
        raw.append(y % 5)  # every filter type
        raw += bytes((x * 31 + y * 17) & 0xFF for x in range(row_bytes))
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, 0))
    if palette:
        out += chunk(b"PLTE", bytes(range(48)))
    if trns:
        out += chunk(b"tRNS", bytes([0, 128, 255]) if colour == 3 else b"\x00\x10" * (3 if colour == 2 else 1))
    out += chunk(b"IDAT", zlib.compress(bytes(raw)))
    return out + chunk(b"IEND", b"")


def main():
    terrain, images = sys.argv[1], sys.argv[2]
    os.makedirs(terrain, exist_ok=True)
    os.makedirs(images, exist_ok=True)
    seeds = {
        "flat2.pgm": pgm(2, 255),
        "small8.pgm": pgm(9, 255),
        "small16.pgm": pgm(9, 65535),
        "odd16.pgm": pgm(5, 1000),
        "short.pgm": pgm(8, 255, "short"),
        "wide.pgm": pgm(6, 255, "wide"),
    }
    for name, data in seeds.items():
        with open(os.path.join(terrain, name), "wb") as f:
            f.write(data)
    pngs = {
        "gray1.png": png(7, 5, 0, 1),
        "gray4.png": png(7, 5, 0, 4),
        "gray8.png": png(6, 4, 0, 8),
        "gray16-trns.png": png(3, 3, 0, 16, trns=True),
        "rgb8.png": png(5, 5, 2, 8),
        "rgb16.png": png(4, 3, 2, 16),
        "rgb8-trns.png": png(4, 4, 2, 8, trns=True),
        "palette2.png": png(9, 3, 3, 2, palette=True),
        "palette8-trns.png": png(4, 4, 3, 8, palette=True, trns=True),
        "grayalpha8.png": png(4, 4, 4, 8),
        "rgba8.png": png(8, 8, 6, 8),
        "rgba16.png": png(2, 2, 6, 16),
    }
    pngs["truncated.png"] = pngs["rgba8.png"][:60]
    for name, data in pngs.items():
        with open(os.path.join(images, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
