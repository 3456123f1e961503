#!/usr/bin/python3
"""Writes the brow shape masks of the reference server: one grey PNG per template id (white is brow)
and templates.json, which gives each mask's spine from the brow's inner end (head) to its outer end
(tail). Every mask is drawn as the brow right of the nose in the photo: head on the left."""
import json
import struct
import sys
import zlib
from pathlib import Path

import numpy as np

WIDTH, HEIGHT = 400, 160
HEAD_X, TAIL_X, HEAD_Y = 40.0, 360.0, 104.0
LENGTH = TAIL_X - HEAD_X
SPINE_POINTS = 5  # as many as the face landmarks give for one brow
SUPERSAMPLING = 4

# peak: where the arch is highest, as a fraction of the length; arch: its height above the line from
# head to tail; tail_rise: how much higher the tail ends than the head; thickness at head, peak and
# tail. Heights and thicknesses are fractions of the length.
SHAPES = {
    "B004": dict(peak=0.62, arch=0.055, tail_rise=0.00, head=0.13, body=0.11, tail=0.030),
    "P003": dict(peak=0.60, arch=0.015, tail_rise=0.01, head=0.14, body=0.13, tail=0.050),
    "B001": dict(peak=0.66, arch=0.075, tail_rise=0.02, head=0.14, body=0.12, tail=0.035),
    "A002": dict(peak=0.70, arch=0.110, tail_rise=0.05, head=0.13, body=0.11, tail=0.030),
    "S005": dict(peak=0.50, arch=0.090, tail_rise=-0.02, head=0.12, body=0.11, tail=0.035),
    "Y006": dict(peak=0.55, arch=0.000, tail_rise=0.00, head=0.16, body=0.16, tail=0.090),
    "NJ001": dict(peak=0.75, arch=0.030, tail_rise=0.09, head=0.18, body=0.16, tail=0.060),
    "NJ002": dict(peak=0.55, arch=0.010, tail_rise=0.01, head=0.19, body=0.18, tail=0.100),
    "NJ003": dict(peak=0.60, arch=0.040, tail_rise=0.02, head=0.24, body=0.23, tail=0.120),
    "NJ004": dict(peak=0.65, arch=0.080, tail_rise=0.05, head=0.19, body=0.17, tail=0.060),
}


def bump(t, peak):
    """0 at both ends, 1 at the peak, rounded on both sides."""
    rising = np.sin(0.5 * np.pi * np.clip(t / peak, 0.0, 1.0))
    falling = np.cos(0.5 * np.pi * np.clip((t - peak) / (1.0 - peak), 0.0, 1.0))
    return np.where(t <= peak, rising, falling)


def spine(shape, t):
    x = HEAD_X + LENGTH * t
    y = HEAD_Y - LENGTH * (shape["tail_rise"] * t + shape["arch"] * bump(t, shape["peak"]))
    return x, y


def thickness(shape, t):
    peak = shape["peak"]
    before = shape["head"] + (shape["body"] - shape["head"]) * np.clip(t / peak, 0.0, 1.0)
    after = shape["body"] + (shape["tail"] - shape["body"]) * np.clip((t - peak) / (1.0 - peak), 0.0, 1.0) ** 1.4
    return LENGTH * np.where(t <= peak, before, after)


def coverage(shape):
    """Share of each pixel inside the brow: a union of discs along the spine, supersampled."""
    t = np.linspace(0.0, 1.0, 240)
    sx, sy = spine(shape, t)
    radius = thickness(shape, t) / 2.0
    step = 1.0 / SUPERSAMPLING
    xs = np.arange(WIDTH * SUPERSAMPLING) * step + step / 2.0
    ys = np.arange(HEIGHT * SUPERSAMPLING) * step + step / 2.0
    gx, gy = np.meshgrid(xs, ys)
    inside = np.zeros(gx.shape, dtype=bool)
    for cx, cy, r in zip(sx, sy, radius):
        inside |= (gx - cx) ** 2 + (gy - cy) ** 2 <= r * r
    return inside.reshape(HEIGHT, SUPERSAMPLING, WIDTH, SUPERSAMPLING).mean(axis=(1, 3))


def hair_strokes(shape, rng):
    """Short strokes that grow upwards at the head and lie along the spine towards the tail."""
    strokes = np.zeros((HEIGHT, WIDTH))
    for _ in range(900):
        t = rng.uniform(0.0, 1.0)
        x, y = spine(shape, np.array(t))
        offset = rng.uniform(-0.5, 0.5) * thickness(shape, np.array(t))
        lean = np.clip(t / 0.3, 0.0, 1.0)
        angle = np.radians(80.0 * (1.0 - lean) + 12.0 * lean + rng.normal(0.0, 6.0))
        dx1, dy1 = spine(shape, np.array(min(t + 0.01, 1.0)))
        dx0, dy0 = spine(shape, np.array(max(t - 0.01, 0.0)))
        along = np.arctan2(dy1 - dy0, dx1 - dx0)
        direction = along - angle
        length = LENGTH * rng.uniform(0.05, 0.09)
        for s in np.linspace(-0.5, 0.5, 24):
            px = int(round(float(x + s * length * np.cos(direction))))
            py = int(round(float(y + offset + s * length * np.sin(direction))))
            if 0 <= px < WIDTH and 0 <= py < HEIGHT:
                strokes[py, px] += 1.0
    return np.clip(strokes / 2.0, 0.0, 1.0)


def mask(template_id):
    shape = SHAPES[template_id]
    rng = np.random.default_rng(sum(ord(c) * 131 ** i for i, c in enumerate(template_id)))
    # The head of a real brow fades in from its rounded end; the rest is as dense as its hairs.
    start = HEAD_X - LENGTH * shape["head"] / 2.0
    head_fade = 0.35 + 0.65 * np.clip((np.arange(WIDTH) - start) / (0.2 * LENGTH), 0.0, 1.0)
    density = 0.72 + 0.28 * hair_strokes(shape, rng)
    return np.clip(coverage(shape) * density * head_fade[np.newaxis, :] * 255.0 + 0.5, 0, 255).astype(np.uint8)


def grey_png(pixels):
    height, width = pixels.shape
    rows = b"".join(b"\x00" + pixels[y].tobytes() for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent / "templates"
    out.mkdir(parents=True, exist_ok=True)
    table = {}
    for template_id, shape in SHAPES.items():
        (out / (template_id + ".png")).write_bytes(grey_png(mask(template_id)))
        xs, ys = spine(shape, np.linspace(0.0, 1.0, SPINE_POINTS))
        table[template_id] = {
            "file": template_id + ".png",
            "spine": [[round(float(x), 2), round(float(y), 2)] for x, y in zip(xs, ys)],
        }
    entries = ",\n".join("  %s: %s" % (json.dumps(key), json.dumps(value)) for key, value in table.items())
    (out / "templates.json").write_text('{"width": %d, "height": %d, "templates": {\n%s\n}}\n' % (WIDTH, HEIGHT, entries))


if __name__ == "__main__":
    main()
