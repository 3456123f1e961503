#!/usr/bin/python3
"""Writes the brow templates of the reference server: one grey PNG per template id and templates.json,
which gives each template's spine from the brow's inner end (head) to its outer end (tail). Every
template is drawn as the brow right of the nose in the photo: head on the left.

A template is a texture of hair strokes, not a filled shape: each grey level is the opacity of the
brow colour there (white is a hair's full cover, black bare skin). Hairs grow upwards at the head
and lie along the brow towards the tail, those above the middle line leaning down onto it and those
below leaning up, as brow hair grows; the opacity fades towards the contour of the shape, so the
brow has no edge of its own. Needs python3-numpy; the output is the same on every run."""
import json
import struct
import sys
import zlib
from pathlib import Path

import numpy as np

WIDTH, HEIGHT = 640, 256
HEAD_X, TAIL_X, HEAD_Y = 64.0, 576.0, 166.4
LENGTH = TAIL_X - HEAD_X
SPINE_POINTS = 5  # as many as the face landmarks give for one brow
SUPERSAMPLING = 3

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

HAIRS_PER_AREA = 0.024     # hair roots per pixel of the shape's area
HAIR_LENGTH = (0.05, 0.10)  # of the brow's length
HAIR_WIDTH = 2.2           # pixels at the root; a hair thins to a third of it at its tip
HAIR_OPACITY = (0.6, 1.0)
FADE_INSIDE = 0.4          # of the half thickness: from there the opacity fades out towards the contour
FADE_OUTSIDE = 0.6         # of the half thickness: how far beyond the contour the last, faint hairs reach,
                           # so the upper edge ends in stray hair tips as real brows do, not in a crisp line
UNDERTONE = 0.2           # the even shade between hairs, as real brows darken the skin they cover
FULLNESS = 1.3             # the thicknesses below are those of the brow's line; hair makes it this much fuller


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
    return FULLNESS * LENGTH * np.where(t <= peak, before, after)


def spine_frame(shape, t):
    """Unit vectors along the spine towards the tail and across it towards the forehead."""
    x0, y0 = spine(shape, np.maximum(t - 0.005, 0.0))
    x1, y1 = spine(shape, np.minimum(t + 0.005, 1.0))
    along = np.stack([x1 - x0, y1 - y0], axis=-1)
    along /= np.linalg.norm(along, axis=-1, keepdims=True)
    up = np.stack([along[..., 1], -along[..., 0]], axis=-1)
    return along, up


def envelope(shape):
    """Where hair may grow, 0 to 1: full in the middle of the shape, fading out towards its contour,
    and more gently at the rounded head, where a real brow starts thin."""
    t = np.linspace(0.0, 1.0, 480)
    sx, sy = spine(shape, t)
    radius = thickness(shape, t) / 2.0
    gx, gy = np.meshgrid(np.arange(WIDTH) + 0.5, np.arange(HEIGHT) + 0.5)
    depth = np.full(gx.shape, -np.inf)  # how far inside the nearest disc, in its own radius
    for cx, cy, r in zip(sx, sy, radius):
        depth = np.maximum(depth, 1.0 - np.sqrt((gx - cx) ** 2 + (gy - cy) ** 2) / r)
    fade = np.clip((depth + FADE_OUTSIDE) / (FADE_INSIDE + FADE_OUTSIDE), 0.0, 1.0)
    fade = fade * fade * (3.0 - 2.0 * fade)
    start = HEAD_X - LENGTH * shape["head"] / 2.0
    head = 0.45 + 0.55 * np.clip((gx - start) / (0.22 * LENGTH), 0.0, 1.0)
    return fade * head


def hair_direction(shape, t, across):
    """The direction a hair grows at spine position t, `across` from -1 (lower edge) to 1 (upper)."""
    along, up = spine_frame(shape, t)
    # At the head hairs stand up, leaning a little towards the tail; from a fifth of the length on
    # they lie along the brow, upper hairs leaning down onto the middle line and lower ones up.
    standing = np.clip(1.0 - t / 0.2, 0.0, 1.0)
    lean = np.radians(70.0) * standing + np.radians(-16.0) * across * (1.0 - standing)
    direction = along * np.cos(lean)[..., None] + up * np.sin(lean)[..., None]
    return direction / np.linalg.norm(direction, axis=-1, keepdims=True)


def draw_hair(cover, root, direction, length, bend, strength):
    """Adds one tapering, slightly bent hair to `cover` (supersampled), as opacity over opacity."""
    s = np.linspace(0.0, 1.0, 12)
    normal = np.array([-direction[1], direction[0]])
    points = (root[None, :] + length * s[:, None] * direction[None, :] +
              bend * length * (s * s)[:, None] * normal[None, :]) * SUPERSAMPLING
    widths = HAIR_WIDTH * SUPERSAMPLING * (1.0 - 0.66 * s) / 2.0
    x0, y0 = np.floor(points.min(axis=0) - HAIR_WIDTH * SUPERSAMPLING).astype(int)
    x1, y1 = np.ceil(points.max(axis=0) + HAIR_WIDTH * SUPERSAMPLING).astype(int)
    x0, y0 = max(x0, 0), max(y0, 0)
    x1, y1 = min(x1, cover.shape[1]), min(y1, cover.shape[0])
    if x0 >= x1 or y0 >= y1:
        return
    gx, gy = np.meshgrid(np.arange(x0, x1) + 0.5, np.arange(y0, y1) + 0.5)
    inside = np.zeros(gx.shape, dtype=bool)
    for (ax, ay), (bx, by), width in zip(points[:-1], points[1:], widths[:-1]):
        dx, dy = bx - ax, by - ay
        u = np.clip(((gx - ax) * dx + (gy - ay) * dy) / max(dx * dx + dy * dy, 1e-9), 0.0, 1.0)
        inside |= (gx - ax - u * dx) ** 2 + (gy - ay - u * dy) ** 2 <= width * width
    patch = cover[y0:y1, x0:x1]
    patch[inside] = 1.0 - (1.0 - patch[inside]) * (1.0 - strength)


def hairs(shape, grow, rng):
    """Opacity of the hair strokes: roots spread over the shape as thickly as `grow` allows."""
    cover = np.zeros((HEIGHT * SUPERSAMPLING, WIDTH * SUPERSAMPLING))
    count = int(HAIRS_PER_AREA * grow.sum())
    candidates = np.argwhere(grow > 0.05)
    weights = grow[grow > 0.05]
    for index in rng.choice(len(candidates), size=count, p=weights / weights.sum()):
        y, x = candidates[index] + rng.uniform(0.0, 1.0, 2)
        t = np.clip((x - HEAD_X) / LENGTH, 0.0, 1.0)
        sx, sy = spine(shape, t)
        _, up = spine_frame(shape, t)
        across = np.clip(((x - sx) * up[0] + (y - sy) * up[1]) / (thickness(shape, t) / 2.0), -1.0, 1.0)
        direction = hair_direction(shape, t, across)
        angle = rng.normal(0.0, np.radians(7.0))
        direction = np.array([direction[0] * np.cos(angle) - direction[1] * np.sin(angle),
                              direction[0] * np.sin(angle) + direction[1] * np.cos(angle)])
        length = LENGTH * rng.uniform(*HAIR_LENGTH) * (0.6 + 0.4 * np.sqrt(grow[int(y), int(x)]))
        draw_hair(cover, np.array([x, y]), direction, length, rng.normal(0.0, 0.12), rng.uniform(*HAIR_OPACITY))
    return cover.reshape(HEIGHT, SUPERSAMPLING, WIDTH, SUPERSAMPLING).mean(axis=(1, 3))


def opacity(template_id):
    shape = SHAPES[template_id]
    rng = np.random.default_rng(sum(ord(c) * 131 ** i for i, c in enumerate(template_id)))
    grow = envelope(shape)
    # A hair that grows past the contour still fades with it: the brow has no edge of its own.
    strokes = hairs(shape, grow, rng) * np.sqrt(grow)
    alpha = 1.0 - (1.0 - strokes) * (1.0 - UNDERTONE * grow)
    return np.clip(alpha * 255.0 + 0.5, 0, 255).astype(np.uint8)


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
        (out / (template_id + ".png")).write_bytes(grey_png(opacity(template_id)))
        xs, ys = spine(shape, np.linspace(0.0, 1.0, SPINE_POINTS))
        table[template_id] = {
            "file": template_id + ".png",
            "spine": [[round(float(x), 2), round(float(y), 2)] for x, y in zip(xs, ys)],
        }
    entries = ",\n".join("  %s: %s" % (json.dumps(key), json.dumps(value)) for key, value in table.items())
    (out / "templates.json").write_text('{"width": %d, "height": %d, "templates": {\n%s\n}}\n' % (WIDTH, HEIGHT, entries))


if __name__ == "__main__":
    main()
