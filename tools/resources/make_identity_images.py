#!/usr/bin/env python3
"""Draws the app icon (resources/images/app/icon@2x.png) and the sign-in screen's button background
(resources/images/identity/community_login_btn@2x.png) as RGBA PNG files.

Only the standard library: shapes are rasterised here with 4 x 4 samples per pixel for smooth
edges, and the PNG is written by hand. The output is the same on every run.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

ROSE = (226, 92, 120)
DEEP_ROSE = (196, 64, 98)
WHITE = (255, 255, 255)
SAMPLES = 4


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) for each pixel of the picture."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                     chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def coverage(inside, x, y):
    """The share of the pixel (x, y) whose samples lie inside the shape."""
    hits = 0
    for i in range(SAMPLES):
        for j in range(SAMPLES):
            if inside(x + (i + 0.5) / SAMPLES, y + (j + 0.5) / SAMPLES):
                hits += 1
    return hits / (SAMPLES * SAMPLES)


def over(top, alpha, bottom):
    """`top` at `alpha` laid over the opaque colour `bottom`."""
    return tuple(round(t * alpha + b * (1 - alpha)) for t, b in zip(top, bottom))


def in_brow(px, py, size):
    """A brow: an arch that is thick at its head (left) and thins into a pointed tail (right)."""
    left, right = size * 0.2, size * 0.8
    if not left <= px <= right:
        return False
    t = (px - left) / (right - left)
    centre = size * (0.5 - 0.12 * math.sin(math.pi * t ** 1.3))
    thickness = size * 0.2 * (1 - 0.85 * t ** 1.5)
    return abs(py - centre) <= thickness / 2


def icon(path):
    size = 120
    radius = size / 2 - 2

    def in_disc(px, py):
        return (px - size / 2) ** 2 + (py - size / 2) ** 2 <= radius ** 2

    def in_dot(px, py):
        return (px - size / 2) ** 2 + (py - size * 0.72) ** 2 <= (size * 0.07) ** 2

    def pixel(x, y):
        disc = coverage(in_disc, x, y)
        if disc == 0:
            return (0, 0, 0, 0)
        mark = max(coverage(lambda px, py: in_brow(px, py, size), x, y), coverage(in_dot, x, y))
        return over(WHITE, mark, ROSE) + (round(255 * disc),)

    write_png(path, size, size, pixel)


def button(path):
    width, height = 560, 88
    radius = height / 2

    def in_pill(px, py):
        nearest_x = min(max(px, radius), width - radius)
        return (px - nearest_x) ** 2 + (py - radius) ** 2 <= radius ** 2

    def pixel(x, y):
        share = coverage(in_pill, x, y)
        t = y / (height - 1)
        colour = tuple(round(a + (b - a) * t) for a, b in zip(ROSE, DEEP_ROSE))
        return colour + (round(255 * share),)

    write_png(path, width, height, pixel)


def main():
    resources = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources"
    icon(resources / "images" / "app" / "icon@2x.png")
    button(resources / "images" / "identity" / "community_login_btn@2x.png")


if __name__ == "__main__":
    main()
