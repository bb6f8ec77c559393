#!/usr/bin/env python3
"""Draws the placeholder portrait of the photo box: a 108 x 108 PNG with a
transparent background and a plain blue head-and-shoulders silhouette.

Usage: tools/make_placeholder.py [OUTPUT]   (default resources/images/placeholder.png)
Only the standard library is needed; edges are smoothed by 4 x 4 supersampling.
"""
import struct
import sys
import zlib

SIZE = 108
SAMPLES = 4
BLUE = (58, 110, 190)

HEAD = (54.0, 41.0, 21.0)               # centre x, centre y, radius
SHOULDERS = (54.0, 112.0, 43.0, 40.0)   # centre x, centre y, radius x, radius y


def inside(x, y):
    hx, hy, r = HEAD
    if (x - hx) ** 2 + (y - hy) ** 2 <= r * r:
        return True
    sx, sy, rx, ry = SHOULDERS
    return ((x - sx) / rx) ** 2 + ((y - sy) / ry) ** 2 <= 1.0


def coverage(px, py):
    hits = 0
    for i in range(SAMPLES):
        for j in range(SAMPLES):
            if inside(px + (i + 0.5) / SAMPLES, py + (j + 0.5) / SAMPLES):
                hits += 1
    return hits / (SAMPLES * SAMPLES)


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources/images/placeholder.png"
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)  # filter: none
        for x in range(SIZE):
            alpha = round(255 * coverage(x, y))
            rows.extend(BLUE + (alpha,) if alpha else (0, 0, 0, 0))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    png = (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
           + png_chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + png_chunk(b"IEND", b""))
    with open(out, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
