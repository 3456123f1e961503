#!/usr/bin/env python3
"""Draws the result screen's pictures into resources/images/result/ as PNG files at twice the point size.

The template strip's pictures ("brow_<id>" and "brow_<id>_selected") show the brow shape the makeover
server draws on the photo: each is made from that template's mask in tools/server/templates, as
templates.json lists them, so running this again after the templates change keeps the strip true to the
brows the user gets. The other pictures are the screen's buttons, badges and backgrounds.

Only the standard library is used (the drawing helpers of make_upload_screen_images.py); the output is
the same on every run.
"""
import json
import math
import struct
import sys
import zlib
from pathlib import Path

from make_upload_screen_images import SCALE, Canvas

ROSE = (226, 92, 120)
ROSE_DARK = (190, 64, 94)
ROSE_PALE = (250, 222, 229)
PAPER = (253, 241, 243)
WHITE = (255, 255, 255)
GREY_LINE = (222, 214, 216)
BROW_INK = (46, 36, 32)
BLUE = (74, 123, 208)
SWATCH_BLACK = (40, 40, 42)
SWATCH_BROWN = (122, 74, 48)

CELL = (90, 80)  # a row of the strip on screen: 90 points wide, 80 high
TEMPLATES = Path(__file__).resolve().parents[1] / "server" / "templates"


def read_png(data):
    """The pixels of an 8-bit, non-interlaced PNG as rows of channel tuples, and its channel count."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    position, header, compressed = 8, None, b""
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        position += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour_type)
    if depth != 8 or channels is None or interlace != 0:
        raise ValueError("only 8-bit grey, grey and alpha, RGB or RGBA pictures without interlacing")
    raw = zlib.decompress(compressed)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                estimate = left + up - corner
                pa, pb, pc = abs(estimate - left), abs(estimate - up), abs(estimate - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append([tuple(line[x * channels:(x + 1) * channels]) for x in range(width)])
        previous = line
    return rows, channels


def brow_coverage(path):
    """How much of each pixel is brow, 0 to 1: white is brow; colour is read as brightness and alpha
    counts too."""
    rows, channels = read_png(path.read_bytes())

    def cover(pixel):
        if channels == 1:
            return pixel[0] / 255
        if channels == 2:
            return pixel[0] * pixel[1] / 255 / 255
        brightness = (0.299 * pixel[0] + 0.587 * pixel[1] + 0.114 * pixel[2]) / 255
        return brightness * (pixel[3] / 255 if channels == 4 else 1)

    return [[cover(pixel) for pixel in row] for row in rows]


def bounding_box(coverage, threshold=0.02):
    ys = [y for y, row in enumerate(coverage) if max(row) > threshold]
    xs = [x for x in range(len(coverage[0])) if max(row[x] for row in coverage) > threshold]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def draw_brow(canvas, coverage, box_points):
    """Draws the brow of `coverage` in ink, fitted into the box (points) without distortion and centred,
    each canvas pixel taking the mean of the mask pixels it covers."""
    left, top, right, bottom = bounding_box(coverage)
    width, height = right - left, bottom - top
    bx, by, bw, bh = (v * SCALE for v in box_points)
    fit = min(bw / width, bh / height)
    out_w, out_h = width * fit, height * fit
    origin_x, origin_y = bx + (bw - out_w) / 2, by + (bh - out_h) / 2
    for py in range(math.floor(origin_y), math.ceil(origin_y + out_h)):
        for px in range(math.floor(origin_x), math.ceil(origin_x + out_w)):
            x0 = left + max(0.0, (px - origin_x) / fit)
            x1 = left + min(width, (px + 1 - origin_x) / fit)
            y0 = top + max(0.0, (py - origin_y) / fit)
            y1 = top + min(height, (py + 1 - origin_y) / fit)
            if x1 <= x0 or y1 <= y0:
                continue
            total, area = 0.0, 0.0
            for my in range(int(y0), math.ceil(y1)):
                h = min(y1, my + 1) - max(y0, my)
                for mx in range(int(x0), math.ceil(x1)):
                    w = min(x1, mx + 1) - max(x0, mx)
                    total += coverage[my][mx] * w * h
                    area += w * h
            # Coverage of the whole canvas pixel: the brow's share of the part it covers.
            share = (x1 - x0) * (y1 - y0) * fit * fit
            canvas.blend(px, py, BROW_INK, total / area * min(1.0, share))


def strip_picture(coverage, selected):
    canvas = Canvas(*CELL)
    if selected:
        canvas.rounded_rect(ROSE, 3, 3, CELL[0] - 6, CELL[1] - 6, 10)
        canvas.rounded_rect(ROSE_PALE, 5.5, 5.5, CELL[0] - 11, CELL[1] - 11, 8)
    else:
        canvas.rounded_rect(GREY_LINE, 3, 3, CELL[0] - 6, CELL[1] - 6, 10)
        canvas.rounded_rect(WHITE, 4, 4, CELL[0] - 8, CELL[1] - 8, 9)
    draw_brow(canvas, coverage, (12, 18, CELL[0] - 24, CELL[1] - 36))
    return canvas


def pill(size, fill, border=None, border_width=1.5):
    w, h = size
    canvas = Canvas(w, h)
    if border is None:
        canvas.rounded_rect(fill, 0, 0, w, h, h / 2)
    else:
        canvas.rounded_rect(border, 0, 0, w, h, h / 2)
        canvas.rounded_rect(fill, border_width, border_width, w - 2 * border_width, h - 2 * border_width,
                            h / 2 - border_width)
    return canvas


def rounded_box(size, fill, border, border_width, radius=10):
    w, h = size
    canvas = Canvas(w, h)
    canvas.rounded_rect(border, 0, 0, w, h, radius)
    canvas.rounded_rect(fill, border_width, border_width, w - 2 * border_width, h - 2 * border_width,
                        radius - border_width)
    return canvas


def panel_back(fill):
    canvas = Canvas(375, 120, fill)
    canvas.rounded_rect(GREY_LINE, 0, 0, 375, 1, 0)
    return canvas


def heart(canvas, cx, cy, size, colour):
    r = size / 4
    canvas.ellipse(colour, cx - r, cy - r / 2, r, r)
    canvas.ellipse(colour, cx + r, cy - r / 2, r, r)
    canvas.polygon(colour, [(cx - 2 * r, cy - r / 3), (cx + 2 * r, cy - r / 3), (cx, cy + 1.7 * r)])


def star(canvas, cx, cy, radius, colour):
    points = []
    for i in range(10):
        angle = -math.pi / 2 + i * math.pi / 5
        r = radius if i % 2 == 0 else radius * 0.42
        points.append((cx + r * math.cos(angle), cy + r * math.sin(angle)))
    canvas.polygon(colour, points)


def score_badge(fill, mark):
    canvas = pill((120, 44), fill)
    canvas.ellipse(WHITE + (60,), 25, 22, 16, 16)
    mark(canvas)
    return canvas


def home_button(fill):
    canvas = Canvas(44, 44)
    canvas.ellipse(fill, 22, 22, 21, 21)
    canvas.polygon(ROSE, [(11, 22), (22, 12), (33, 22)])
    canvas.rounded_rect(ROSE, 14.5, 21, 15, 12, 1.5)
    canvas.rounded_rect(fill[:3], 20, 25, 4, 8, 1)
    return canvas


def community_button():
    canvas = Canvas(44, 44)
    canvas.ellipse(WHITE + (225,), 22, 22, 21, 21)
    canvas.rounded_rect(ROSE, 9, 12, 19, 13, 5)
    canvas.polygon(ROSE, [(13, 23), (19, 23), (12, 29)])
    canvas.rounded_rect(ROSE_DARK, 19, 19, 17, 12, 5)
    canvas.polygon(ROSE_DARK, [(28, 29), (33, 29), (34, 34)])
    for x in (23.5, 27.5, 31.5):
        canvas.ellipse(WHITE, x, 25, 1.3, 1.3)
    return canvas


def swatch(colour, chosen):
    canvas = Canvas(44, 44)
    if chosen:
        canvas.ellipse(ROSE, 22, 22, 22, 22)
        canvas.ellipse(WHITE, 22, 22, 19.5, 19.5)
    canvas.ellipse(colour, 22, 22, 17, 17)
    return canvas


def best_badge():
    canvas = Canvas(25, 28)
    canvas.polygon(ROSE, [(1, 1), (24, 1), (24, 27), (12.5, 20), (1, 27)])
    star(canvas, 12.5, 10.5, 7, WHITE)
    return canvas


PICTURES = {
    "result_bottom_back": lambda: panel_back(WHITE),
    "result_panel_back": lambda: panel_back(PAPER),
    "btn_bar_0": lambda: pill((84, 34), WHITE, ROSE),
    "btn_bar_1": lambda: pill((84, 34), ROSE_PALE, ROSE),
    "btn_save_0": lambda: pill((84, 34), ROSE),
    "btn_save_1": lambda: pill((84, 34), ROSE_DARK),
    "btn_side_0": lambda: pill((64, 32), (0, 0, 0, 115)),
    "btn_side_1": lambda: pill((64, 32), (0, 0, 0, 170)),
    "btn_brownow_0": lambda: pill((84, 32), ROSE),
    "btn_brownow_1": lambda: pill((84, 32), (0, 0, 0, 90)),
    "label_brownow": lambda: pill((84, 28), WHITE + (220,)),
    "btn_1beauty": lambda: score_badge(ROSE, lambda c: heart(c, 25, 23, 17, WHITE)),
    "btn_1handsome": lambda: score_badge(BLUE, lambda c: star(c, 25, 22.5, 10, WHITE)),
    "btn_home_0": lambda: home_button(WHITE + (225,)),
    "btn_home_1": lambda: home_button(ROSE_PALE + (255,)),
    "btn_community": community_button,
    "btn_S_0": lambda: rounded_box((72, 40), WHITE, GREY_LINE, 1.5),
    "btn_S_1": lambda: rounded_box((72, 40), ROSE_PALE, ROSE, 2.5),
    "btn_M_0": lambda: rounded_box((72, 40), WHITE, GREY_LINE, 1.5),
    "btn_M_1": lambda: rounded_box((72, 40), ROSE_PALE, ROSE, 2.5),
    "btn_L_0": lambda: rounded_box((72, 40), WHITE, GREY_LINE, 1.5),
    "btn_L_1": lambda: rounded_box((72, 40), ROSE_PALE, ROSE, 2.5),
    "btn_gray_0": lambda: swatch(SWATCH_BLACK, False),
    "btn_gray_1": lambda: swatch(SWATCH_BLACK, True),
    "btn_brwon_0": lambda: swatch(SWATCH_BROWN, False),
    "btn_brwon_1": lambda: swatch(SWATCH_BROWN, True),
    "i_best": best_badge,
}


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources/images/result"
    out.mkdir(parents=True, exist_ok=True)
    for name, draw in PICTURES.items():
        (out / f"{name}@2x.png").write_bytes(draw().png())
    table = json.loads((TEMPLATES / "templates.json").read_text())
    for template_id, entry in table["templates"].items():
        coverage = brow_coverage(TEMPLATES / entry["file"])
        (out / f"brow_{template_id}@2x.png").write_bytes(strip_picture(coverage, selected=False).png())
        (out / f"brow_{template_id}_selected@2x.png").write_bytes(strip_picture(coverage, selected=True).png())


if __name__ == "__main__":
    main()
