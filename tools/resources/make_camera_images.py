#!/usr/bin/env python3
"""Draws the pictures of the start page, the camera screen and the settings screen as PNG files at
twice the point size:

- resources/images/start/: the tip picture "pic_0_di", the woman and man buttons' backgrounds, the
  settings button;
- resources/images/camera/: the eight face-frame overlays "faceFrame_*" (corner brackets around the
  face, green or teal for a good pose, with arrows that say how to move otherwise), the photo,
  switch-camera and three flash buttons, the focus marker "touchFocus" and "photoAccess.png" (shown
  in place of the album when the pictures folder cannot be read; its name carries its extension,
  so it is drawn at one pixel per point);
- resources/images/settings/: the close button "i_wrong_1".

Drawn with the shapes of make_upload_screen_images.py; the output is the same on every run.
"""
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import make_upload_screen_images as shapes  # noqa: E402
from make_upload_screen_images import Canvas, face  # noqa: E402

WHITE = (255, 255, 255)
SHADOW = (0, 0, 0, 90)
GOOD = (76, 217, 100)
GOOD_TEAL = (52, 199, 190)
BAD = (255, 84, 84)
WARN = (255, 190, 40)
ROSE = shapes.ROSE
ROSE_DARK = shapes.ROSE_DARK
PAPER = shapes.PAPER
BLUE = (88, 140, 226)
BLUE_DARK = (62, 110, 196)
FLASH = (255, 214, 10)
GREY = (150, 150, 150)

FRAME = 200  # the overlays' side in points; the overlay view fills the face's box with them


def brackets(canvas, colour, inset=10, length=46, width=7):
    low, high = inset, FRAME - inset
    for x, sx in ((low, 1), (high, -1)):
        for y, sy in ((low, 1), (high, -1)):
            canvas.line(colour, [(x, y + sy * length), (x, y), (x + sx * length, y)], width)


def arrow(canvas, colour, start, end, width=8, head=16):
    (x0, y0), (x1, y1) = start, end
    angle = math.atan2(y1 - y0, x1 - x0)
    back = (x1 - head * 0.9 * math.cos(angle), y1 - head * 0.9 * math.sin(angle))
    canvas.line(colour, [start, back], width)
    left = (x1 - head * math.cos(angle) + head * 0.7 * math.sin(angle),
            y1 - head * math.sin(angle) - head * 0.7 * math.cos(angle))
    right = (x1 - head * math.cos(angle) - head * 0.7 * math.sin(angle),
             y1 - head * math.sin(angle) + head * 0.7 * math.cos(angle))
    canvas.polygon(colour, [(x1, y1), left, right])


def curved_arrow(canvas, colour, clockwise):
    """An arc over the frame's top that turns the head back upright."""
    cx, cy, r = FRAME / 2, FRAME / 2 + 30, 70
    span = [math.radians(a) for a in range(215, 326, 5)]
    if not clockwise:
        span.reverse()
    points = [(cx + r * math.cos(a), cy + r * math.sin(a)) for a in span]
    canvas.line(colour, points[:-2], 8)
    arrow(canvas, colour, points[-4], points[-1], 8, 18)


def overlay(colour, decorate=None):
    canvas = Canvas(FRAME, FRAME)
    brackets(canvas, SHADOW, width=10)
    brackets(canvas, colour)
    if decorate:
        decorate(canvas)
    return canvas


def good(colour):
    def tick(canvas):
        canvas.ellipse(colour, FRAME / 2, FRAME - 24, 13, 13)
        canvas.line(WHITE, [(FRAME / 2 - 6, FRAME - 24), (FRAME / 2 - 1, FRAME - 19), (FRAME / 2 + 7, FRAME - 29)], 3.5)
    return overlay(colour, tick)


def too_big():
    def inward(canvas):
        for sx in (-1, 1):
            for sy in (-1, 1):
                arrow(canvas, BAD, (FRAME / 2 + sx * 78, FRAME / 2 + sy * 78), (FRAME / 2 + sx * 46, FRAME / 2 + sy * 46))
    return overlay(BAD, inward)


def too_small():
    def outward(canvas):
        for sx in (-1, 1):
            for sy in (-1, 1):
                arrow(canvas, WARN, (FRAME / 2 + sx * 40, FRAME / 2 + sy * 40), (FRAME / 2 + sx * 72, FRAME / 2 + sy * 72))
    return overlay(WARN, outward)


def tilted(clockwise):
    return overlay(WARN, lambda canvas: curved_arrow(canvas, WARN, clockwise))


def turned(towards_right):
    def sideways(canvas):
        y = FRAME / 2
        if towards_right:
            arrow(canvas, WARN, (FRAME / 2 - 45, y), (FRAME / 2 + 45, y), 9, 22)
        else:
            arrow(canvas, WARN, (FRAME / 2 + 45, y), (FRAME / 2 - 45, y), 9, 22)
    return overlay(WARN, sideways)


def photo_button():
    canvas = Canvas(70, 70)
    canvas.ellipse(WHITE, 35, 35, 35, 35)
    canvas.ellipse((40, 40, 40), 35, 35, 30, 30)
    canvas.ellipse(WHITE, 35, 35, 26, 26)
    return canvas


def camera_body(canvas, colour):
    canvas.rounded_rect(colour, 6, 12, 28, 20, 4)
    canvas.rounded_rect(colour, 14, 9, 12, 5, 2)


def switch_camera_button():
    canvas = Canvas(40, 40)
    camera_body(canvas, WHITE)
    canvas.ellipse((40, 40, 40), 20, 22, 6.5, 6.5)
    canvas.line(WHITE, [(15, 22), (17, 19), (20, 18)], 1.8)
    canvas.line(WHITE, [(25, 22), (23, 25), (20, 26)], 1.8)
    return canvas


def bolt(canvas, colour):
    canvas.polygon(colour, [(22, 6), (11, 22), (18, 22), (15, 34), (28, 16), (21, 16), (24, 6)])


def flash_button(mode):
    canvas = Canvas(40, 40)
    bolt(canvas, WHITE if mode == "off" else FLASH)
    if mode == "off":
        canvas.line(WHITE, [(8, 8), (32, 32)], 2.5)
    elif mode == "auto":
        canvas.line(FLASH, [(28, 37), (31.5, 27), (35, 37)], 2)
        canvas.line(FLASH, [(29.4, 33.5), (33.6, 33.5)], 1.6)
    return canvas


def focus_marker():
    canvas = Canvas(60, 60)
    canvas.line(FLASH, [(3, 3), (57, 3), (57, 57), (3, 57), (3, 3)], 2)
    for x0, y0, x1, y1 in ((30, 3, 30, 9), (30, 57, 30, 51), (3, 30, 9, 30), (57, 30, 51, 30)):
        canvas.line(FLASH, [(x0, y0), (x1, y1)], 2)
    return canvas


def photo_access():
    old_scale = shapes.SCALE
    shapes.SCALE = 1
    canvas = Canvas(100, 100, (60, 60, 60))
    canvas.rounded_rect(GREY, 18, 30, 64, 48, 6)
    canvas.polygon((90, 90, 90), [(22, 74), (42, 50), (56, 64), (64, 56), (78, 74)])
    canvas.ellipse(BAD, 74, 30, 16, 16)
    canvas.line(WHITE, [(66, 30), (82, 30)], 5)
    shapes.SCALE = old_scale
    return canvas


def tip_picture():
    """How to take the photo: the face inside the camera's frame, head straight, in good light."""
    canvas = Canvas(375, 420, PAPER)
    canvas.rounded_rect(ROSE_DARK, 107, 40, 161, 300, 22)
    canvas.rounded_rect((252, 236, 240), 114, 54, 147, 264, 10)
    face(canvas, 187.5, 180)
    for sx in (-1, 1):
        for sy in (-1, 1):
            x, y = 187.5 + sx * 64, 180 + sy * 76
            canvas.line(GOOD, [(x, y - sy * 18), (x, y), (x - sx * 18, y)], 4)
    canvas.ellipse(WHITE, 187.5, 330, 8, 8)
    for i in range(8):
        angle = i * math.pi / 4
        canvas.line(shapes.SUN, [(62 + 24 * math.cos(angle), 90 + 24 * math.sin(angle)),
                                 (62 + 34 * math.cos(angle), 90 + 34 * math.sin(angle))], 4)
    canvas.ellipse(shapes.SUN, 62, 90, 17, 17)
    shapes.check_mark(canvas, 313, 90)
    return canvas


def choice_button(fill, figure_colour, woman):
    canvas = Canvas(135, 120)
    canvas.rounded_rect(fill, 0, 0, 135, 120, 22)
    cx, cy = 67.5, 48
    if woman:
        canvas.ellipse(figure_colour, cx, cy + 6, 28, 32)
    canvas.ellipse(WHITE, cx, cy, 20, 24)
    canvas.polygon(WHITE, [(cx - 34, 104), (cx - 24, 80), (cx + 24, 80), (cx + 34, 104)])
    return canvas


def settings_button():
    canvas = Canvas(36, 36)
    cx = cy = 18
    for i in range(8):
        angle = i * math.pi / 4
        canvas.line(ROSE, [(cx + 9 * math.cos(angle), cy + 9 * math.sin(angle)),
                           (cx + 15 * math.cos(angle), cy + 15 * math.sin(angle))], 5)
    canvas.ellipse(ROSE, cx, cy, 11, 11)
    canvas.ellipse(PAPER, cx, cy, 5, 5)
    return canvas


def close_button():
    canvas = Canvas(22, 22)
    canvas.line(GREY, [(4, 4), (18, 18)], 2.5)
    canvas.line(GREY, [(18, 4), (4, 18)], 2.5)
    return canvas


PICTURES = {
    "start": {
        "pic_0_di": tip_picture,
        "btn_woman": lambda: choice_button(ROSE, ROSE_DARK, True),
        "btn_man": lambda: choice_button(BLUE, BLUE_DARK, False),
        "btn_setUp": settings_button,
    },
    "camera": {
        "faceFrame_0": lambda: good(GOOD),
        "faceFrame_1": lambda: good(GOOD_TEAL),
        "faceFrame_big": too_big,
        "faceFrame_small": too_small,
        "faceFrame_headLeft": lambda: tilted(clockwise=True),
        "faceFrame_headRight": lambda: tilted(clockwise=False),
        "faceFrame_faceLeft": lambda: turned(towards_right=True),
        "faceFrame_faceRight": lambda: turned(towards_right=False),
        "btn_takePhoto": photo_button,
        "btn_switchCamera": switch_camera_button,
        "flashing_off": lambda: flash_button("off"),
        "flashing_auto": lambda: flash_button("auto"),
        "flashing_on": lambda: flash_button("on"),
        "touchFocus": focus_marker,
    },
    "settings": {
        "i_wrong_1": close_button,
    },
}


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources/images"
    for folder, pictures in PICTURES.items():
        out = root / folder
        out.mkdir(parents=True, exist_ok=True)
        for name, draw in pictures.items():
            (out / f"{name}@2x.png").write_bytes(draw().png())
    (root / "camera" / "photoAccess.png").write_bytes(photo_access().png())


if __name__ == "__main__":
    main()
