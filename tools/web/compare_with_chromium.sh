#!/usr/bin/env bash
# Compares our rendering of the shipped home page (resources/html/index.html) with headless
# Chromium's, at 375 points wide. Run by hand, not in CI: it installs Debian's chromium when it is
# missing. It writes both pictures and one side by side, and fails when a main block (heading,
# picture, paragraph, links) lands more than TOLERANCE points away from where Chromium puts it.
#
#   tools/web/compare_with_chromium.sh [OUT_DIR]      (default: /tmp/velorin-web-compare)
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
OUT="${1:-/tmp/velorin-web-compare}"
BUILD="${BUILD_DIR:-$ROOT/build-webcompare}"
WIDTH=375
HEIGHT=1000
TOLERANCE="${TOLERANCE:-4}"
SELECTORS=("#heading" "#hero" "#intro" "#start" "#styles-link" "#tips-link" "#product-link"
           ".header" ".features" "table.shapes" ".footer")

if ! command -v chromium >/dev/null; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y chromium fonts-noto-cjk
fi

cmake -S "$ROOT" -B "$BUILD" -G Ninja >/dev/null
ninja -C "$BUILD" render_web_page >/dev/null

rm -rf "$OUT"
mkdir -p "$OUT/bundle"
cp -r "$ROOT/resources/html/." "$OUT/bundle/"

# Headless Chromium lays out --dump-dom pages at least 500 points wide, so the page is measured in
# a frame of our width; a script writes where each selected element landed into the wrapper, which
# --dump-dom then prints. The screenshot is taken of the page as shipped.
/usr/bin/python3 - "$OUT/bundle" "$WIDTH" "$HEIGHT" "${SELECTORS[@]}" <<'PYTHON'
import json
import sys
from pathlib import Path

bundle, width, height, selectors = Path(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
page = """<!DOCTYPE html><html><body style="margin:0">
<iframe id="page" src="index.html" style="width:%spx;height:%spx;border:0"></iframe>
<pre id="velorin-positions"></pre>
<script>
document.getElementById("page").onload = function () {
  var inner = document.getElementById("page").contentWindow;
  var out = [];
  %s.forEach(function (selector) {
    var line = [selector];
    inner.document.querySelectorAll(selector).forEach(function (element) {
      var r = element.getBoundingClientRect();
      line.push(r.left.toFixed(1), (r.top + inner.scrollY).toFixed(1), r.width.toFixed(1), r.height.toFixed(1));
    });
    out.push(line.join(" "));
  });
  document.getElementById("velorin-positions").textContent = out.join("\\n");
};
</script></body></html>""" % (width, height, json.dumps(selectors))
(bundle / "measured.html").write_text(page, encoding="utf-8")
PYTHON

CHROMIUM_FLAGS=(--headless --no-sandbox --disable-gpu --disable-background-networking --disable-extensions
                --disable-sync --disable-default-apps --no-first-run --no-default-browser-check --mute-audio
                --hide-scrollbars --force-device-scale-factor=1 --allow-file-access-from-files
                "--window-size=$WIDTH,$HEIGHT")
chromium "${CHROMIUM_FLAGS[@]}" --screenshot="$OUT/chromium.png" "file://$OUT/bundle/index.html" 2>/dev/null
chromium "${CHROMIUM_FLAGS[@]}" --virtual-time-budget=2000 --dump-dom "file://$OUT/bundle/measured.html" \
    2>/dev/null > "$OUT/chromium-dom.html"

"$BUILD/tools/web/render_web_page" "$OUT/bundle/index.html" "$OUT/ours.png" "$WIDTH" "${SELECTORS[@]}" \
    > "$OUT/ours-positions.txt"

/usr/bin/python3 - "$OUT" "$TOLERANCE" <<'PYTHON'
import html
import re
import sys
from pathlib import Path

from PIL import Image, ImageDraw

out, tolerance = Path(sys.argv[1]), float(sys.argv[2])
dom = (out / "chromium-dom.html").read_text(encoding="utf-8")
found = re.search(r'<pre id="velorin-positions">(.*?)</pre>', dom, re.S)
if not found:
    sys.exit("Chromium did not report positions")
(out / "chromium-positions.txt").write_text(html.unescape(found.group(1)) + "\n", encoding="utf-8")


def positions(path):
    table = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        parts = line.split(" ")
        # A selector may hold blanks: the numbers are the trailing fields, four per element.
        numbers = []
        while parts and re.fullmatch(r"-?\d+(\.\d+)?", parts[-1]):
            numbers.insert(0, float(parts.pop()))
        table[" ".join(parts)] = [numbers[i:i + 4] for i in range(0, len(numbers), 4)]
    return table


ours = positions(out / "ours-positions.txt")
theirs = positions(out / "chromium-positions.txt")
worst = 0.0
print(f"{'element':<16} {'ours x,y w×h':<26} {'Chromium x,y w×h':<26} largest difference")
for selector, boxes in theirs.items():
    for index, box in enumerate(boxes):
        mine = ours.get(selector, [])
        name = selector if len(boxes) == 1 else f"{selector}[{index}]"
        if index >= len(mine):
            print(f"{name:<16} {'missing':<26} {box}")
            worst = float("inf")
            continue
        difference = max(abs(a - b) for a, b in zip(mine[index], box))
        worst = max(worst, difference)
        text = lambda b: f"{b[0]:.0f},{b[1]:.0f} {b[2]:.0f}×{b[3]:.0f}"
        print(f"{name:<16} {text(mine[index]):<26} {text(box):<26} {difference:.1f}")

left, right = Image.open(out / "ours.png").convert("RGB"), Image.open(out / "chromium.png").convert("RGB")
height = max(left.height, right.height)
gap, label = 16, 28
picture = Image.new("RGB", (left.width + right.width + gap, height + label), "white")
picture.paste(left, (0, label))
picture.paste(right, (left.width + gap, label))
draw = ImageDraw.Draw(picture)
draw.text((4, 8), "Velorin (litehtml + Pango)", fill="black")
draw.text((left.width + gap + 4, 8), "Chromium (headless)", fill="black")
picture.save(out / "side_by_side.png")
print(f"pictures: {out / 'ours.png'} {out / 'chromium.png'} {out / 'side_by_side.png'}")
if worst > tolerance:
    sys.exit(f"largest difference {worst:.1f} points is over the tolerance of {tolerance:g}")
print(f"largest difference {worst:.1f} points, within {tolerance:g}")
PYTHON
