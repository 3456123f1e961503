#!/usr/bin/python3
"""Draws the home screen's own pictures (resources/images/home): the three welcome-tour pages, the
start button of the tour and its glow, the start-up advertisement, its skip button and the tip shown
after the tour. With --demo-bundle DIR it also draws the pictures of the newer demo bundle there (its
banner and its advertisement). Needs Debian's python3-pil and fonts-noto-cjk."""
import argparse
from pathlib import Path

from PIL import Image, ImageDraw, ImageFilter, ImageFont

from make_html_bundle_images import BROW, draw_brow, vertical_gradient

ROSE = (226, 92, 120)
DEEP_ROSE = (196, 66, 96)
SKIN = (246, 214, 190)
WHITE = (255, 255, 255)
INK = (58, 43, 46)
FONTS = Path("/usr/share/fonts/opentype/noto")
# Every picture is drawn at scale 2: 750 x 1334 pixels fill a 375 x 667 point screen.
SCREEN = (750, 1334)


def font(size, bold=False):
    return ImageFont.truetype(str(FONTS / ("NotoSansCJK-Bold.ttc" if bold else "NotoSansCJK-Regular.ttc")), size)


def centred_text(draw, y, text, size, fill, bold=False):
    face = font(size, bold)
    width = draw.textlength(text, font=face)
    draw.text(((SCREEN[0] - width) / 2, y), text, font=face, fill=fill)


def face(draw, cx, cy, scale, shape):
    draw.ellipse([cx - 150 * scale, cy - 190 * scale, cx + 150 * scale, cy + 210 * scale], fill=(90, 60, 50))
    draw.ellipse([cx - 125 * scale, cy - 150 * scale, cx + 125 * scale, cy + 170 * scale], fill=SKIN)
    for side in (-1, 1):
        ex = cx + side * 58 * scale
        draw.ellipse([ex - 30 * scale, cy - 12 * scale, ex + 30 * scale, cy + 14 * scale], fill=WHITE)
        draw.ellipse([ex - 12 * scale, cy - 12 * scale, ex + 12 * scale, cy + 12 * scale], fill=(60, 40, 30))
        draw_brow(draw, shape, (ex - (50 if side < 0 else 40) * scale, cy - 70 * scale, 90 * scale, 44 * scale),
                  mirrored=side < 0)
    draw.chord([cx - 44 * scale, cy + 86 * scale, cx + 44 * scale, cy + 126 * scale], 0, 180, fill=(214, 80, 100))


def tour_page(path, number, title, lines, drawing):
    image = vertical_gradient(SCREEN, (255, 236, 242), (250, 196, 212))
    draw = ImageDraw.Draw(image)
    for x, y, r in [(120, 160, 70), (650, 300, 110), (600, 1120, 80), (90, 1000, 50)]:
        draw.ellipse([x - r, y - r, x + r, y + r], fill=(255, 244, 247))
    drawing(draw)
    # Text ends above the start button that the last page shows at 1088 px.
    centred_text(draw, 790, f"{number} / 3", 30, DEEP_ROSE)
    centred_text(draw, 840, title, 60, INK, bold=True)
    for i, line in enumerate(lines):
        centred_text(draw, 940 + 52 * i, line, 32, (122, 100, 104))
    image.save(path, quality=88, optimize=True)


def camera_drawing(draw):
    draw.rounded_rectangle([195, 260, 555, 720], radius=48, fill=(58, 43, 46))
    draw.rounded_rectangle([215, 300, 535, 680], radius=24, fill=(255, 236, 242))
    face(draw, 375, 470, 0.62, "willow")
    draw.ellipse([345, 268, 405, 292], fill=(90, 70, 74))


def shapes_drawing(draw):
    for i, shape in enumerate(("willow", "straight", "arched", "sword")):
        x = 150 + (i % 2) * 250
        y = 300 + (i // 2) * 220
        draw.rounded_rectangle([x - 20, y - 40, x + 220, y + 140], radius=28, fill=WHITE)
        draw_brow(draw, shape, (x + 20, y, 180, 90), colour=BROW if i % 2 == 0 else (120, 80, 60))


def share_drawing(draw):
    draw.rounded_rectangle([175, 250, 575, 740], radius=36, fill=WHITE)
    face(draw, 375, 470, 0.75, "arched")
    draw.rounded_rectangle([235, 640, 515, 700], radius=30, fill=ROSE)
    label = font(30, bold=True)
    draw.text((375 - draw.textlength("保存并分享", font=label) / 2, 648), "保存并分享", font=label, fill=WHITE)


def pill(path, size, fill, blur=0, alpha=255):
    width, height = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    inset = 2 * blur
    draw.rounded_rectangle([inset, inset, width - 1 - inset, height - 1 - inset], radius=(height - 2 * inset) // 2,
                           fill=fill + (alpha,))
    if blur:
        image = image.filter(ImageFilter.GaussianBlur(blur))
    image.save(path, optimize=True)


def skip_button(path):
    """The advertisement's skip button: "跳过" on the left; the countdown's digit is drawn at 90 px."""
    image = Image.new("RGBA", (140, 92), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([4, 18, 132, 74], radius=28, fill=(0, 0, 0, 120))
    draw.text((20, 26), "跳过", font=font(28), fill=WHITE)
    image.save(path, optimize=True)


def tip(path):
    image = Image.new("RGBA", (750, 176), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([24, 120, 726, 172], radius=26, fill=(58, 43, 46, 215))
    draw.polygon([(360, 120), (390, 120), (375, 100)], fill=(58, 43, 46, 215))
    draw.text((48, 126), "小提示：点「立即开始试妆」，拍一张正脸照就能试眉形", font=font(26), fill=WHITE)
    image.save(path, optimize=True)


def advertisement(path, top, bottom, headline, offer, note):
    image = vertical_gradient(SCREEN, top, bottom)
    draw = ImageDraw.Draw(image)
    for i in range(9):
        r = 60 + 40 * i
        draw.ellipse([375 - r, 520 - r, 375 + r, 520 + r], outline=(255, 255, 255), width=2)
    draw.rounded_rectangle([255, 330, 495, 710], radius=40, fill=WHITE)
    draw.rounded_rectangle([350, 370, 400, 670], radius=22, fill=BROW)
    draw.polygon([(350, 370), (400, 370), (375, 318)], fill=(120, 80, 60))
    centred_text(draw, 820, headline, 64, WHITE, bold=True)
    centred_text(draw, 920, offer, 44, (255, 240, 160), bold=True)
    centred_text(draw, 1000, note, 30, WHITE)
    image.save(path, quality=88, optimize=True)


def demo_banner(path):
    width, height = 686, 400
    image = vertical_gradient((width, height), (230, 244, 255), (178, 214, 246))
    draw = ImageDraw.Draw(image)
    for x, y, r in [(90, 70, 46), (600, 320, 70), (560, 60, 24)]:
        draw.ellipse([x - r, y - r, x + r, y + r], fill=(244, 250, 255))
    face(draw, 250, 215, 0.8, "straight")
    draw.text((410, 120), "新版上线", font=font(46, bold=True), fill=(40, 70, 120))
    draw.text((410, 190), "眉形库扩充到", font=font(28), fill=(60, 90, 140))
    draw.text((410, 230), "40 种", font=font(44, bold=True), fill=ROSE)
    image.save(path, quality=86, optimize=True)


def main():
    parser = argparse.ArgumentParser()
    top = Path(__file__).resolve().parents[2]
    parser.add_argument("--out", type=Path, default=top / "resources" / "images" / "home")
    parser.add_argument("--demo-bundle", type=Path, default=top / "tools" / "demo-bundle")
    arguments = parser.parse_args()

    out = arguments.out
    out.mkdir(parents=True, exist_ok=True)
    tour_page(out / "welcome_1@2x.jpg", 1, "拍一张正脸照", ["前置摄像头自动找脸，", "摆正姿势就能拍"], camera_drawing)
    tour_page(out / "welcome_2@2x.jpg", 2, "几十种眉形随心试", ["眉形、眉色、浓淡、粗细", "一键切换，马上看到效果"], shapes_drawing)
    tour_page(out / "welcome_3@2x.jpg", 3, "满意就保存分享", ["存进相册，或发给微信好友", "画眉时照着来"], share_drawing)
    pill(out / "tour_start_0@2x.png", (362, 88), ROSE)
    pill(out / "tour_start_1@2x.png", (362, 88), DEEP_ROSE)
    pill(out / "tour_start_back@2x.png", (442, 140), (255, 255, 255), blur=8, alpha=200)
    skip_button(out / "wel_tiaoguo@2x.png")
    tip(out / "home_tip_1@2x.png")
    advertisement(out / "welcome_ad@2x.jpg", (236, 96, 128), (150, 44, 80), "眉笔新品", "限时八折", "试戴满意的眉色，一键找到同款")

    demo = arguments.demo_bundle
    (demo / "images").mkdir(parents=True, exist_ok=True)
    (demo / "welcomeAD").mkdir(parents=True, exist_ok=True)
    demo_banner(demo / "images" / "hero_v2.jpg")
    advertisement(demo / "welcomeAD" / "welcome_ad@2x.jpg", (70, 130, 200), (30, 60, 120), "新版上线",
                  "眉形库 40 种", "更新后的首页来自内容服务器")


if __name__ == "__main__":
    main()
