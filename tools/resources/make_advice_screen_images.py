#!/usr/bin/env python3
"""Draws the advice screen's pictures into resources/images/advice/ as PNG files at twice the point size:
the header picture of every template ("course_<id>", the brow the makeover server draws, from its mask
in tools/server/templates, beside the template's name), the six course pages "course_1" to "course_6"
with the flat-brow variant "course_3_p", the tabs "i_jianyi_0/1" and "i_course_0/1" (0 for the tab on
show), the back button and the product button.

The drawing helpers of make_upload_screen_images.py and make_result_screen_images.py do the shapes; the
texts are set by pango-view (Debian's pango1.0-tools) with the Noto CJK fonts. The output is the same on
every run.
"""
import json
import math
import subprocess
import tempfile
from pathlib import Path

from make_parameter_plist import MAN_TEMPLATES, WOMAN_TEMPLATES
from make_result_screen_images import TEMPLATES, brow_coverage, draw_brow, pill, read_png
from make_save_popup_images import vertical_gradient
from make_upload_screen_images import (PAPER, ROSE, ROSE_DARK, ROSE_PALE, SCALE, WHITE, Canvas, brow,
                                       write_pictures)

INK = (90, 58, 66)
SOFT_INK = (150, 126, 134)
GREY = (176, 166, 170)
SKIN = (246, 214, 190)
SKIN_SHADE = (226, 186, 160)
EYE = (58, 42, 34)
IRIS = (110, 76, 56)

PAGE = (375, 110)
HEADER = (375, 150)


def text(canvas, words, x, y, size, colour, bold=False):
    """Sets the words with their top left corner at (x, y) points; answers their width in points."""
    hex_colour = "#%02x%02x%02x" % colour[:3]
    font = "Noto Sans CJK SC %s%d" % ("Bold " if bold else "", size * SCALE)
    with tempfile.TemporaryDirectory() as folder:
        out = Path(folder) / "text.png"
        subprocess.run(["pango-view", "--no-display", "-q", "--pixels", "--margin=0", "--background=transparent",
                        f"--foreground={hex_colour}", f"--font={font}", f"--output={out}", f"--text={words}"],
                       check=True)
        rows, channels = read_png(out.read_bytes())
    left, top = round(x * SCALE), round(y * SCALE)
    for row_index, row in enumerate(rows):
        for column, pixel in enumerate(row):
            px, py = left + column, top + row_index
            if channels == 4 and pixel[3] and 0 <= px < canvas.width and 0 <= py < canvas.height:
                canvas.blend(px, py, pixel[:3], pixel[3] / 255)
    return len(rows[0]) / SCALE if rows else 0


def dashed(canvas, colour, start, end, width=1.6, dash=5, gap=3.5):
    length = math.dist(start, end)
    steps, position = [], 0.0
    while position < length:
        a = position / length
        b = min(length, position + dash) / length
        steps.append(((start[0] + (end[0] - start[0]) * a, start[1] + (end[1] - start[1]) * a),
                      (start[0] + (end[0] - start[0]) * b, start[1] + (end[1] - start[1]) * b)))
        position += dash + gap
    for a, b in steps:
        canvas.line(colour, [a, b], width)


# The eye of the course diagrams: its inner corner, its outer corner and the pupil, with the nose wing
# below the inner corner. Points, in a page.
INNER, OUTER, PUPIL, NOSE_WING = (100, 60), (152, 57), (126, 59), (94, 98)
BROW_LEFT, BROW_TOP, BROW_LENGTH = 84, 22, 104


def eye(canvas):
    steps = [i / 16 for i in range(17)]
    upper = [(INNER[0] + (OUTER[0] - INNER[0]) * t, INNER[1] - 2 - 11 * math.sin(math.pi * t)) for t in steps]
    lower = [(INNER[0] + (OUTER[0] - INNER[0]) * t, INNER[1] + 5 * math.sin(math.pi * t)) for t in steps]
    canvas.polygon(WHITE, upper + lower[::-1])
    canvas.ellipse(IRIS, PUPIL[0], PUPIL[1], 6.5, 6.5)
    canvas.ellipse(EYE, PUPIL[0], PUPIL[1], 3, 3)
    canvas.line(EYE, upper, 2.2)
    canvas.line(SKIN_SHADE, lower, 1.2)


def face_patch(canvas):
    canvas.rounded_rect(SKIN, 70, 10, 124, 92, 16)
    canvas.line(SKIN_SHADE, [(NOSE_WING[0] + 8, 76), (NOSE_WING[0] + 2, 90), (NOSE_WING[0] + 10, 96)], 2)
    eye(canvas)


def point(canvas, at, colour=ROSE_DARK):
    canvas.ellipse(WHITE, at[0], at[1], 4.2, 4.2)
    canvas.ellipse(colour, at[0], at[1], 3, 3)


def guide_through(canvas, through, reach_y=20):
    """A dashed line from the nose wing through a point of the eye, up to the brow's height."""
    dx, dy = through[0] - NOSE_WING[0], through[1] - NOSE_WING[1]
    t = (reach_y - NOSE_WING[1]) / dy
    end = (NOSE_WING[0] + dx * t, reach_y)
    dashed(canvas, ROSE, NOSE_WING, end)
    point(canvas, NOSE_WING)
    return end


def course_page(step, title, lines, diagram):
    canvas = Canvas(*PAGE, PAPER)
    canvas.rounded_rect(WHITE, 8, 5, 359, 100, 12)
    canvas.ellipse(ROSE, 36, 55, 17, 17)
    text(canvas, step, 30, 41, 20, WHITE, bold=True)
    diagram(canvas)
    text(canvas, title, 210, 22, 16, INK, bold=True)
    for i, line in enumerate(lines):
        text(canvas, line, 210, 50 + i * 19, 12, SOFT_INK)
    return canvas


def guide_diagram(through, reach_y, mark):
    """The brow in grey over the eye, the guide from the nose wing through a point of the eye, and the
    point of the brow it finds, `mark` (dx, y) from the guide's end."""
    def draw(canvas):
        face_patch(canvas)
        brow(canvas, BROW_LEFT + 4, BROW_TOP, BROW_LENGTH, mirrored=False, colour=GREY)
        end = guide_through(canvas, through, reach_y)
        point(canvas, (end[0] + mark[0], mark[1]))
    return draw


head_diagram = guide_diagram(INNER, 26, (0, 30))
peak_diagram = guide_diagram(PUPIL, 16, (0, 20))
tail_diagram = guide_diagram(OUTER, 28, (0, 28))


def flat_tail_diagram(canvas):
    face_patch(canvas)
    canvas.rounded_rect(GREY, BROW_LEFT + 6, 24, BROW_LENGTH, 7, 3.5)
    dashed(canvas, ROSE, (BROW_LEFT + 2, 27.5), (BROW_LEFT + BROW_LENGTH + 10, 27.5))
    point(canvas, (BROW_LEFT + 8, 27.5))
    point(canvas, (BROW_LEFT + BROW_LENGTH + 4, 27.5))


def outline_diagram(canvas):
    face_patch(canvas)
    upper, lower = [], []
    for i in range(21):
        t = i / 20
        x = BROW_LEFT + 4 + BROW_LENGTH * t
        centre = BROW_TOP + 6 - 5 * math.sin(math.pi * t ** 1.4)
        thickness = 5.5 * (1 - 0.8 * t ** 1.5)
        upper.append((x, centre - thickness / 2))
        lower.append((x, centre + thickness / 2))
    canvas.line(ROSE_DARK, upper, 1.4)
    canvas.line(ROSE_DARK, lower, 1.4)
    canvas.line(ROSE_DARK, [upper[0], lower[0]], 1.4)


def fill_diagram(canvas):
    face_patch(canvas)
    brow(canvas, BROW_LEFT + 4, BROW_TOP, BROW_LENGTH, mirrored=False, colour=(116, 82, 62))
    for i in range(12):
        x = BROW_LEFT + 10 + i * 6
        rise = 3 if i < 3 else -2
        canvas.line((74, 52, 40), [(x, BROW_TOP + 8), (x + 4, BROW_TOP + 5 + rise * 0.3)], 0.9)


def pencil_diagram(canvas):
    canvas.rounded_rect(ROSE_PALE, 70, 10, 124, 92, 16)
    angle = -0.42
    along = (math.cos(angle), math.sin(angle))
    across = (-along[1], along[0])
    start = (86, 84)

    def at(a, b):
        return (start[0] + along[0] * a + across[0] * b, start[1] + along[1] * a + across[1] * b)

    canvas.polygon(ROSE_DARK, [at(0, -6), at(70, -6), at(70, 6), at(0, 6)])
    canvas.polygon(ROSE, [at(0, -6), at(70, -6), at(70, -1), at(0, -1)])
    canvas.polygon((236, 206, 170), [at(70, -6), at(86, 0), at(70, 6)])
    canvas.polygon((74, 52, 40), [at(81, -2), at(86, 0), at(81, 2)])
    canvas.rounded_rect(WHITE, 150, 20, 34, 16, 8)
    canvas.line(ROSE, [(160, 28), (174, 28)], 2)
    canvas.polygon(ROSE, [(172, 23), (179, 28), (172, 33)])


def product_page():
    canvas = Canvas(*PAGE, PAPER)
    canvas.rounded_rect(ROSE, 8, 5, 359, 100, 12)
    canvas.rounded_rect(WHITE, 10, 7, 355, 96, 10.5)
    canvas.ellipse(ROSE, 36, 55, 17, 17)
    heart_x, heart_y = 36, 56
    canvas.ellipse(WHITE, heart_x - 4.5, heart_y - 3, 5, 5)
    canvas.ellipse(WHITE, heart_x + 4.5, heart_y - 3, 5, 5)
    canvas.polygon(WHITE, [(heart_x - 9.4, heart_y - 1.5), (heart_x + 9.4, heart_y - 1.5), (heart_x, heart_y + 9)])
    pencil_diagram(canvas)
    text(canvas, "同款眉笔", 210, 22, 16, ROSE_DARK, bold=True)
    text(canvas, "画出今天试的眉形", 210, 50, 12, SOFT_INK)
    text(canvas, "点这里看看 ›", 210, 69, 12, ROSE)
    return canvas


def header(template_id, name, coverage):
    canvas = vertical_gradient(*HEADER, ROSE_PALE, PAPER)
    for i, x in enumerate(range(-20, 400, 46)):
        canvas.ellipse(WHITE + (40,), x, 20 + (i % 3) * 48, 16, 16)
    canvas.rounded_rect(WHITE + (210,), 16, 26, 190, 98, 18)
    draw_brow(canvas, coverage, (28, 38, 166, 74))
    text(canvas, name, 222, 42, 26, ROSE_DARK, bold=True)
    text(canvas, "为你推荐 · " + template_id, 224, 86, 12, INK)
    return canvas


def tab(draw, words, active):
    """A tab of the bottom bar: its icon and name, in rose with a bar beneath for the tab on show."""
    canvas = Canvas(110, 44)
    colour = ROSE if active else GREY
    draw(canvas, colour, 20, 10)
    text(canvas, words, 52, 10, 16, ROSE_DARK if active else SOFT_INK, bold=active)
    if active:
        canvas.rounded_rect(ROSE, 35, 40, 40, 3, 1.5)
    return canvas


def bulb(canvas, colour, x, y):
    canvas.ellipse(colour, x + 12, y + 9.5, 7.5, 7.5)
    canvas.rounded_rect(colour, x + 8.5, y + 14, 7, 5, 1.5)
    canvas.ellipse(WHITE, x + 9.5, y + 7.5, 2, 2.5)
    canvas.line(colour, [(x + 9.5, y + 20.5), (x + 14.5, y + 20.5)], 1.8)
    canvas.line(colour, [(x + 10.5, y + 23), (x + 13.5, y + 23)], 1.8)


def book(canvas, colour, x, y):
    canvas.polygon(colour, [(x + 2, y + 5), (x + 11, y + 3), (x + 11, y + 21), (x + 2, y + 21)])
    canvas.polygon(colour, [(x + 13, y + 3), (x + 22, y + 5), (x + 22, y + 21), (x + 13, y + 21)])
    for row in (9, 13):
        canvas.line(WHITE, [(x + 4.5, y + row), (x + 9, y + row - 1)], 1.2)
        canvas.line(WHITE, [(x + 15, y + row - 1), (x + 19.5, y + row)], 1.2)


def back_button(fill):
    canvas = Canvas(56, 44)
    if fill:
        canvas.ellipse(fill, 22, 22, 16, 16)
    canvas.line(ROSE, [(25, 13), (16, 22), (25, 31)], 3)
    return canvas


COURSE_PAGES = {
    "course_1": lambda: course_page("1", "定眉头", ["眉头在鼻翼与内眼角", "连线的正上方"], head_diagram),
    "course_2": lambda: course_page("2", "找眉峰", ["鼻翼经瞳孔的连线", "延长到眉毛的一点"], peak_diagram),
    "course_3": lambda: course_page("3", "画眉尾", ["鼻翼与外眼角连线", "延长处就是眉尾"], tail_diagram),
    "course_3_p": lambda: course_page("3", "平眉尾", ["眉尾与眉头齐平", "画出平直自然的眉"], flat_tail_diagram),
    "course_4": lambda: course_page("4", "勾轮廓", ["用眉笔轻描", "眉毛的上下边缘"], outline_diagram),
    "course_5": lambda: course_page("5", "填眉色", ["顺着毛流方向", "一根根补齐空隙"], fill_diagram),
    "course_6": product_page,
}

PICTURES = {
    **COURSE_PAGES,
    "i_jianyi_0": lambda: tab(bulb, "建议", True),
    "i_jianyi_1": lambda: tab(bulb, "建议", False),
    "i_course_0": lambda: tab(book, "教程", True),
    "i_course_1": lambda: tab(book, "教程", False),
    "btn_advise_back_0": lambda: back_button(None),
    "btn_advise_back_1": lambda: back_button(ROSE_PALE),
    "btn_advise_product_0": lambda: pill((80, 30), WHITE, ROSE),
    "btn_advise_product_1": lambda: pill((80, 30), ROSE_PALE, ROSE),
}


def main():
    out = write_pictures(PICTURES, "advice")
    names = {template_id: words[0] for template_id, words in {**WOMAN_TEMPLATES, **MAN_TEMPLATES}.items()}
    table = json.loads((TEMPLATES / "templates.json").read_text())
    for template_id, entry in table["templates"].items():
        coverage = brow_coverage(TEMPLATES / entry["file"])
        picture = header(template_id, names.get(template_id, template_id), coverage)
        (out / f"course_{template_id}@2x.png").write_bytes(picture.png())


if __name__ == "__main__":
    main()
