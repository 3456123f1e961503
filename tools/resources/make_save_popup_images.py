#!/usr/bin/env python3
"""Draws the save-and-share popup's pictures into resources/images/save/ as PNG files at twice the point
size: the three cat stickers "btn_cat_0" to "btn_cat_2" (die-cut, with a white border so that they stand
out on any photo), the top band, the bottom band with the cat's speech bubble, and the two share buttons
in their normal and highlighted states.

Only the standard library is used (the drawing helpers of make_upload_screen_images.py); the output is
the same on every run.
"""
import math

from make_upload_screen_images import PAPER, ROSE, ROSE_PALE, WHITE, Canvas, write_pictures

INK = (58, 40, 46)
PINK = (244, 150, 170)
GREEN = (46, 178, 96)
GREEN_DARK = (30, 140, 72)

STICKER = (64, 80)


class Cat:
    """A sitting cat seen from the front in a 64 x 80 point sticker."""

    def __init__(self, fur, shade, eyes=(70, 150, 90), chest=None, stripes=False, paw_up=False, heart=False):
        self.fur, self.shade, self.eyes, self.chest = fur, shade, eyes, chest
        self.stripes, self.paw_up, self.heart = stripes, paw_up, heart

    def silhouette(self, canvas, colour, grow):
        """The outline shapes, each `grow` points larger: the sticker's white border when grown."""
        canvas.line(colour, [(46, 70), (56, 64), (59, 52), (55, 44)], 7 + 2 * grow)
        canvas.ellipse(colour, 32, 58, 19 + grow, 18 + grow)
        canvas.polygon(colour, ears(-1, grow))
        canvas.polygon(colour, ears(1, grow))
        canvas.ellipse(colour, 32, 32, 21 + grow, 17 + grow)
        if self.paw_up:
            canvas.ellipse(colour, 52, 40, 6 + grow, 8 + grow)

    def draw(self):
        canvas = Canvas(*STICKER)
        self.silhouette(canvas, WHITE, 2.5)
        canvas.line(self.shade, [(46, 70), (56, 64), (59, 52), (55, 44)], 7)
        canvas.ellipse(self.fur, 32, 58, 19, 18)
        if self.chest:
            canvas.ellipse(self.chest, 32, 60, 10, 13)
        for side in (-1, 1):
            canvas.polygon(self.fur, ears(side, 0))
            canvas.polygon(PINK, inner_ear(side))
        canvas.ellipse(self.fur, 32, 32, 21, 17)
        if self.stripes:
            for x in (26, 32, 38):
                canvas.line(self.shade, [(x, 16), (x, 21)], 2.2)
            for y in (50, 57):
                canvas.line(self.shade, [(14, y), (19, y + 1)], 2.2)
                canvas.line(self.shade, [(50, y), (45, y + 1)], 2.2)
        for x in (25, 39):
            canvas.ellipse(WHITE, x, 31, 4.5, 5)
            canvas.ellipse(self.eyes, x, 31.5, 3.6, 4.2)
            canvas.ellipse(INK, x, 32, 1.6, 3.2)
            canvas.ellipse(WHITE, x + 1.3, 29.8, 1.1, 1.1)
        canvas.polygon(PINK, [(30, 37), (34, 37), (32, 39.5)])
        canvas.line(INK, [(32, 39.5), (32, 41), (29.5, 42.5)], 1)
        canvas.line(INK, [(32, 41), (34.5, 42.5)], 1)
        for side in (-1, 1):
            for dy in (-1.5, 1.5):
                canvas.line(INK, [(32 + side * 8, 39 + dy), (32 + side * 19, 37 + dy * 2.2)], 0.8)
        canvas.ellipse(PINK + (110,), 20, 38, 3.5, 2)
        canvas.ellipse(PINK + (110,), 44, 38, 3.5, 2)
        for x in (24, 40):
            canvas.ellipse(self.fur, x, 74, 6, 4)
            canvas.line(self.shade, [(x, 72.5), (x, 75.5)], 0.8)
        if self.paw_up:
            canvas.ellipse(self.fur, 52, 40, 6, 8)
            canvas.ellipse(PINK, 52, 42, 2.5, 2.5)
        if self.heart:
            heart(canvas, 32, 60, 6, ROSE)
        return canvas


def ears(side, grow):
    """One ear as a triangle, side -1 left and 1 right."""
    return [(32 + side * (8 - grow), 18 + grow), (32 + side * (17 + grow), 4 - 1.5 * grow),
            (32 + side * (21 + grow), 27 + grow)]


def inner_ear(side):
    return [(32 + side * 12, 17), (32 + side * 16.5, 8.5), (32 + side * 18, 21)]


def heart(canvas, cx, cy, size, colour):
    r = size / 2
    canvas.ellipse(colour, cx - r * 0.95, cy - r * 0.3, r, r)
    canvas.ellipse(colour, cx + r * 0.95, cy - r * 0.3, r, r)
    canvas.polygon(colour, [(cx - size * 0.93, cy), (cx + size * 0.93, cy), (cx, cy + size * 1.05)])


def vertical_gradient(width, height, top, bottom):
    canvas = Canvas(width, height)
    for y in range(canvas.height):
        t = y / max(1, canvas.height - 1)
        colour = [top[i] + (bottom[i] - top[i]) * t for i in range(3)] + [255]
        for x in range(canvas.width):
            canvas.pixels[y * canvas.width + x] = list(colour)
    return canvas


def top_back():
    canvas = vertical_gradient(245, 40, (236, 118, 144), ROSE)
    for i, x in enumerate(range(-10, 260, 22)):
        canvas.ellipse(WHITE + (26,), x, 6 + (i % 2) * 26, 9, 9)
    return canvas


def bottom_back():
    canvas = Canvas(245, 60, WHITE)
    canvas.rounded_rect(ROSE, 72, 5, 169, 50, 14)
    canvas.polygon(ROSE, [(74, 22), (62, 34), (76, 36)])
    canvas.rounded_rect(PAPER, 73.5, 6.5, 166, 47, 12.5)
    canvas.polygon(PAPER, [(76, 24), (65.5, 33.5), (77.5, 34.5)])
    return canvas


def share_button(fill, icon):
    canvas = Canvas(48, 34)
    canvas.rounded_rect(fill, 1, 1, 46, 32, 16)
    icon(canvas)
    return canvas


def chat_icon(canvas):
    """Two speech bubbles, the chat."""
    canvas.ellipse(GREEN, 20, 15, 10, 8.5)
    canvas.polygon(GREEN, [(13, 20), (11, 26), (18, 22)])
    canvas.ellipse(WHITE, 29, 20, 9.5, 8)
    canvas.ellipse(GREEN_DARK, 29, 20, 8.5, 7)
    canvas.polygon(GREEN_DARK, [(34, 24), (37, 29), (30, 26)])
    for x in (16, 23):
        canvas.ellipse(WHITE, x, 13.5, 1.4, 1.4)
    for x in (26, 32):
        canvas.ellipse(WHITE, x, 19, 1.2, 1.2)


def timeline_icon(canvas):
    """A ring of six coloured petals, the timeline's camera shutter."""
    colours = [(242, 88, 84), (248, 174, 60), (246, 216, 64), (92, 190, 96), (72, 150, 226), (150, 104, 210)]
    cx, cy = 24, 17
    for i, colour in enumerate(colours):
        angle = i * math.pi / 3
        canvas.ellipse(colour, cx + 6.5 * math.cos(angle), cy + 6.5 * math.sin(angle), 5.2, 5.2)
    canvas.ellipse(WHITE, cx, cy, 4.2, 4.2)


CATS = [
    Cat((244, 166, 92), (214, 124, 56), eyes=(96, 170, 80), chest=(255, 236, 214), stripes=True),
    Cat((160, 164, 178), (118, 122, 138), eyes=(80, 150, 210), paw_up=True),
    Cat((54, 52, 58), (30, 28, 34), eyes=(236, 196, 70), chest=WHITE, heart=True),
]

PICTURES = {
    "btn_cat_0": CATS[0].draw,
    "btn_cat_1": CATS[1].draw,
    "btn_cat_2": CATS[2].draw,
    "save_top_back": top_back,
    "save_bottom_back": bottom_back,
    "btn_share_friends_0": lambda: share_button(WHITE, chat_icon),
    "btn_share_friends_1": lambda: share_button(ROSE_PALE, chat_icon),
    "btn_share_circle_0": lambda: share_button(WHITE, timeline_icon),
    "btn_share_circle_1": lambda: share_button(ROSE_PALE, timeline_icon),
}


def main():
    write_pictures(PICTURES, "save")


if __name__ == "__main__":
    main()
