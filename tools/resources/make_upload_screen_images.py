#!/usr/bin/env python3
"""Draws the upload screen's pictures into resources/images/upload/ as PNG files at twice the point size:
the five tip pictures "bgd1" to "bgd5" (how to take a photo that the makeover can use), the bottom
background and the two buttons in their normal and highlighted states.

Only the standard library is used: shapes are filled by their signed distance, which smooths their
edges, and the PNG files are written with zlib. The output is the same on every run.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

SCALE = 2  # pixels per point

PAPER = (253, 241, 243)
SKIN = (246, 214, 190)
SKIN_SHADE = (232, 190, 164)
HAIR = (58, 42, 34)
BROW = (74, 52, 40)
ROSE = (226, 92, 120)
ROSE_DARK = (190, 64, 94)
ROSE_PALE = (250, 222, 229)
GREEN = (88, 178, 120)
SUN = (250, 190, 70)
WHITE = (255, 255, 255)
GREY_LINE = (222, 214, 216)


class Canvas:
    """An RGBA picture in pixels; shapes are given in points and drawn over what is there."""

    def __init__(self, width, height, background=(0, 0, 0, 0)):
        self.width, self.height = width * SCALE, height * SCALE
        colour = background if len(background) == 4 else background + (255,)
        self.pixels = [list(colour) for _ in range(self.width * self.height)]

    def blend(self, x, y, colour, coverage):
        if coverage <= 0:
            return
        pixel = self.pixels[y * self.width + x]
        alpha = coverage * (colour[3] if len(colour) == 4 else 255) / 255
        new_alpha = alpha + pixel[3] / 255 * (1 - alpha)
        if new_alpha <= 0:
            return
        for i in range(3):
            pixel[i] = (colour[i] * alpha + pixel[i] * pixel[3] / 255 * (1 - alpha)) / new_alpha
        pixel[3] = new_alpha * 255

    def fill(self, colour, box, distance):
        """Fills the pixels of `box` (points) by `distance`, the signed distance in pixels from a pixel
        centre to the shape's edge, negative inside."""
        left, top, right, bottom = (round(v * SCALE) for v in box)
        for y in range(max(top - 1, 0), min(bottom + 2, self.height)):
            for x in range(max(left - 1, 0), min(right + 2, self.width)):
                self.blend(x, y, colour, min(1.0, 0.5 - distance(x + 0.5, y + 0.5)))

    def rounded_rect(self, colour, x, y, w, h, radius):
        cx, cy = (x + w / 2) * SCALE, (y + h / 2) * SCALE
        hw, hh, r = w / 2 * SCALE, h / 2 * SCALE, radius * SCALE

        def distance(px, py):
            qx, qy = abs(px - cx) - hw + r, abs(py - cy) - hh + r
            outside = math.hypot(max(qx, 0), max(qy, 0))
            return outside + min(max(qx, qy), 0) - r

        self.fill(colour, (x, y, x + w, y + h), distance)

    def ellipse(self, colour, cx, cy, rx, ry):
        sx, sy, ax, ay = cx * SCALE, cy * SCALE, rx * SCALE, ry * SCALE

        def distance(px, py):
            # The distance in the unit circle's space, scaled back by the smaller radius: close
            # enough to the true distance near the edge, where it matters.
            return (math.hypot((px - sx) / ax, (py - sy) / ay) - 1) * min(ax, ay)

        self.fill(colour, (cx - rx, cy - ry, cx + rx, cy + ry), distance)

    def line(self, colour, points, width):
        """A polyline of round ends and joins."""
        segments = [(a, b) for a, b in zip(points, points[1:])]
        half = width / 2 * SCALE
        scaled = [((ax * SCALE, ay * SCALE), (bx * SCALE, by * SCALE)) for (ax, ay), (bx, by) in segments]

        def distance(px, py):
            best = float("inf")
            for (ax, ay), (bx, by) in scaled:
                dx, dy = bx - ax, by - ay
                length = dx * dx + dy * dy
                t = 0 if length == 0 else max(0, min(1, ((px - ax) * dx + (py - ay) * dy) / length))
                best = min(best, math.hypot(px - ax - t * dx, py - ay - t * dy))
            return best - half

        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        pad = width / 2
        self.fill(colour, (min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad), distance)

    def polygon(self, colour, points):
        scaled = [(x * SCALE, y * SCALE) for x, y in points]
        edges = list(zip(scaled, scaled[1:] + scaled[:1]))

        def distance(px, py):
            inside = False
            best = float("inf")
            for (ax, ay), (bx, by) in edges:
                if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
                    inside = not inside
                dx, dy = bx - ax, by - ay
                length = dx * dx + dy * dy
                t = 0 if length == 0 else max(0, min(1, ((px - ax) * dx + (py - ay) * dy) / length))
                best = min(best, math.hypot(px - ax - t * dx, py - ay - t * dy))
            return -best if inside else best

        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.fill(colour, (min(xs), min(ys), max(xs), max(ys)), distance)

    def png(self):
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)
            for pixel in self.pixels[y * self.width:(y + 1) * self.width]:
                rows.extend(max(0, min(255, round(v))) for v in pixel)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
                + chunk(b"IEND", b""))


def brow(canvas, left, top, width, mirrored, colour=BROW):
    """One eyebrow: a thick head that thins into a raised, pointed tail."""
    upper, lower = [], []
    for i in range(21):
        t = i / 20
        x = left + width * (1 - t if mirrored else t)
        centre = top + 6 - 5 * math.sin(math.pi * t ** 1.4)
        thickness = 5.5 * (1 - 0.8 * t ** 1.5)
        upper.append((x, centre - thickness / 2))
        lower.append((x, centre + thickness / 2))
    canvas.polygon(colour, upper + lower[::-1])


def face(canvas, cx, cy, smile=True, hair=True):
    """A face seen from the front, 96 points wide, centred on (cx, cy)."""
    if hair:
        canvas.ellipse(HAIR, cx, cy - 12, 54, 62)
    canvas.ellipse(SKIN_SHADE, cx - 47, cy + 4, 7, 11)
    canvas.ellipse(SKIN_SHADE, cx + 47, cy + 4, 7, 11)
    canvas.ellipse(SKIN, cx, cy, 46, 58)
    if hair:
        canvas.polygon(HAIR, [(cx - 50, cy - 24), (cx - 40, cy - 52), (cx, cy - 66), (cx + 40, cy - 52),
                              (cx + 50, cy - 24), (cx + 30, cy - 38), (cx - 10, cy - 42)])
    brow(canvas, cx - 36, cy - 22, 28, mirrored=True)
    brow(canvas, cx + 8, cy - 22, 28, mirrored=False)
    canvas.ellipse(HAIR, cx - 20, cy - 2, 5, 3.5)
    canvas.ellipse(HAIR, cx + 20, cy - 2, 5, 3.5)
    canvas.line(SKIN_SHADE, [(cx, cy + 2), (cx - 4, cy + 18), (cx + 2, cy + 20)], 2.5)
    if smile:
        canvas.line(ROSE_DARK, [(cx - 14, cy + 32), (cx - 6, cy + 37), (cx + 6, cy + 37), (cx + 14, cy + 32)], 3)
    else:
        canvas.line(ROSE_DARK, [(cx - 11, cy + 35), (cx + 11, cy + 35)], 3)


def check_mark(canvas, cx, cy, colour=GREEN):
    canvas.ellipse(colour, cx, cy, 16, 16)
    canvas.line(WHITE, [(cx - 8, cy), (cx - 2, cy + 6), (cx + 8, cy - 6)], 4)


def cross_mark(canvas, cx, cy):
    canvas.ellipse(ROSE, cx, cy, 16, 16)
    canvas.line(WHITE, [(cx - 6, cy - 6), (cx + 6, cy + 6)], 4)
    canvas.line(WHITE, [(cx + 6, cy - 6), (cx - 6, cy + 6)], 4)


TIP_SIZE = (335, 200)
FACE_CENTRE = (167, 108)


def tip_face_the_camera():
    canvas = Canvas(*TIP_SIZE, PAPER)
    face(canvas, *FACE_CENTRE)
    cx, cy = FACE_CENTRE
    for sx in (-1, 1):
        for sy in (-1, 1):
            corner = (cx + sx * 74, cy + sy * 78)
            canvas.line(ROSE, [(corner[0], corner[1] - sy * 22), corner, (corner[0] - sx * 22, corner[1])], 5)
    check_mark(canvas, 290, 40)
    return canvas


def tip_good_light():
    canvas = Canvas(*TIP_SIZE, PAPER)
    sun = (62, 56)
    for i in range(8):
        angle = i * math.pi / 4
        canvas.line(SUN, [(sun[0] + 30 * math.cos(angle), sun[1] + 30 * math.sin(angle)),
                          (sun[0] + 42 * math.cos(angle), sun[1] + 42 * math.sin(angle))], 5)
    canvas.ellipse(SUN, *sun, 22, 22)
    face(canvas, *FACE_CENTRE)
    check_mark(canvas, 290, 40)
    return canvas


def tip_hair_off_the_brows():
    canvas = Canvas(*TIP_SIZE, PAPER)
    face(canvas, *FACE_CENTRE)
    cx, cy = FACE_CENTRE
    for x in (cx - 84, cx + 84):
        canvas.line(ROSE, [(x, cy + 10), (x, cy - 50)], 5)
        canvas.polygon(ROSE, [(x - 12, cy - 44), (x, cy - 64), (x + 12, cy - 44)])
    check_mark(canvas, 290, 40)
    return canvas


def tip_no_glasses():
    canvas = Canvas(*TIP_SIZE, PAPER)
    face(canvas, 120, 108)
    left, top = 208, 86
    for dx in (0, 46):
        canvas.rounded_rect(HAIR, left + dx, top, 38, 28, 10)
        canvas.rounded_rect(ROSE_PALE, left + dx + 4, top + 4, 30, 20, 7)
    canvas.line(HAIR, [(left + 38, top + 10), (left + 46, top + 10)], 4)
    cross_mark(canvas, 290, 40)
    return canvas


def tip_relaxed_face():
    canvas = Canvas(*TIP_SIZE, PAPER)
    face(canvas, *FACE_CENTRE, smile=False)
    check_mark(canvas, 290, 40)
    return canvas


def bottom_back():
    canvas = Canvas(375, 60, WHITE)
    canvas.rounded_rect(GREY_LINE, 0, 0, 375, 1, 0)
    return canvas


def button(fill, border):
    canvas = Canvas(120, 44)
    canvas.rounded_rect(border, 0, 0, 120, 44, 22)
    canvas.rounded_rect(fill, 2, 2, 116, 40, 20)
    return canvas


PICTURES = {
    "bgd1": tip_face_the_camera,
    "bgd2": tip_good_light,
    "bgd3": tip_hair_off_the_brows,
    "bgd4": tip_no_glasses,
    "bgd5": tip_relaxed_face,
    "course_bottom_back": bottom_back,
    "btn_next_0": lambda: button(ROSE, ROSE),
    "btn_next_1": lambda: button(ROSE_DARK, ROSE_DARK),
    "btn_retake_0": lambda: button(WHITE, ROSE),
    "btn_retake_1": lambda: button(ROSE_PALE, ROSE),
}


def write_pictures(pictures, folder_name):
    """Writes each drawing as "<name>@2x.png" into the folder given on the command line, else into
    resources/images/<folder_name>; answers the folder."""
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources/images" / folder_name
    out.mkdir(parents=True, exist_ok=True)
    for name, draw in pictures.items():
        (out / f"{name}@2x.png").write_bytes(draw().png())
    return out


def main():
    write_pictures(PICTURES, "upload")


if __name__ == "__main__":
    main()
