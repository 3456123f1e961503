#!/usr/bin/python3
"""Draws the pictures of the home page bundle (resources/html/images): a logo, the banner with a face
whose eyebrows are being tried on, and one thumbnail per eyebrow shape. Needs Debian's python3-pil."""
import math
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFilter

BROW = (74, 52, 40)
ROSE = (226, 92, 120)
SKIN = (246, 214, 190)


def vertical_gradient(size, top, bottom):
    width, height = size
    image = Image.new("RGB", size)
    draw = ImageDraw.Draw(image)
    for y in range(height):
        t = y / max(height - 1, 1)
        colour = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
        draw.line([(0, y), (width, y)], fill=colour)
    return image


def brow_outline(shape, left, top, width, height, mirrored=False):
    """A closed outline of one eyebrow: a thick head that thins into a pointed tail."""
    lifts = {
        "willow": lambda t: 0.55 * math.sin(math.pi * t) ** 1.2,
        "straight": lambda t: 0.12 * math.sin(math.pi * t),
        "arched": lambda t: 0.9 * math.sin(math.pi * t ** 1.67),
        "sword": lambda t: 0.75 * t ** 1.4,
    }[shape]
    steps = 40
    upper, lower = [], []
    for i in range(steps + 1):
        t = i / steps
        centre = top + height * (0.85 - 0.7 * lifts(t))
        thickness = height * 0.32 * (1 - 0.85 * t ** 1.6)
        x = left + width * t
        if mirrored:
            x = left + width * (1 - t)
        upper.append((x, centre - thickness / 2))
        lower.append((x, centre + thickness / 2))
    return upper + lower[::-1]


def draw_brow(draw, shape, box, mirrored=False, colour=BROW):
    left, top, width, height = box
    draw.polygon(brow_outline(shape, left, top, width, height, mirrored), fill=colour)


def logo(path):
    size = 160
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse([4, 4, size - 4, size - 4], fill=ROSE + (255,))
    draw_brow(draw, "arched", (30, 44, 100, 56), colour=(255, 255, 255))
    draw.ellipse([62, 104, 98, 122], fill=(255, 255, 255))
    image.save(path, optimize=True)


def hero(path):
    width, height = 686, 400
    image = vertical_gradient((width, height), (255, 228, 236), (250, 188, 206))
    draw = ImageDraw.Draw(image)
    for x, y, r in [(90, 70, 46), (600, 320, 70), (560, 60, 24), (120, 340, 30)]:
        draw.ellipse([x - r, y - r, x + r, y + r], fill=(255, 240, 245))
    cx, cy = width // 2, 230
    draw.ellipse([cx - 150, cy - 190, cx + 150, cy + 210], fill=(90, 60, 50))
    draw.ellipse([cx - 125, cy - 150, cx + 125, cy + 170], fill=SKIN)
    for side in (-1, 1):
        ex = cx + side * 58
        draw.ellipse([ex - 30, cy - 12, ex + 30, cy + 14], fill=(255, 255, 255))
        draw.ellipse([ex - 12, cy - 12, ex + 12, cy + 12], fill=(60, 40, 30))
        draw_brow(draw, "willow", (ex - 50 if side < 0 else ex - 40, cy - 70, 90, 44), mirrored=side < 0)
        draw.ellipse([ex - 28, cy + 46, ex + 28, cy + 70], fill=(250, 190, 190))
    draw.polygon([(cx, cy + 10), (cx - 14, cy + 70), (cx + 14, cy + 70)], fill=(236, 196, 172))
    draw.chord([cx - 44, cy + 86, cx + 44, cy + 126], 0, 180, fill=(214, 80, 100))
    # A dashed guide around the left brow, as the try-on screen marks the brow it is fitting.
    for i in range(0, 360, 20):
        a0, a1 = math.radians(i), math.radians(i + 10)
        rx, ry = 70, 36
        bx, by = cx - 58, cy - 48
        draw.line([(bx + rx * math.cos(a0), by + ry * math.sin(a0)), (bx + rx * math.cos(a1), by + ry * math.sin(a1))],
                  fill=ROSE, width=4)
    image = image.filter(ImageFilter.SMOOTH)
    image.save(path, quality=86, optimize=True)


def thumbnail(path, shape):
    width, height = 200, 120
    image = Image.new("RGB", (width, height), (255, 244, 247))
    draw = ImageDraw.Draw(image)
    draw_brow(draw, shape, (24, 20, 152, 80))
    image.save(path, optimize=True)


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources" / "html"
    images = root / "images"
    images.mkdir(parents=True, exist_ok=True)
    logo(images / "logo.png")
    hero(images / "hero.jpg")
    for shape in ("willow", "straight", "arched", "sword"):
        thumbnail(images / f"brow_{shape}.png", shape)


if __name__ == "__main__":
    main()
