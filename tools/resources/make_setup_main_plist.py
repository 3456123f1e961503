#!/usr/bin/env python3
"""Writes resources/setup_main.plist: the settings screen's table and the settings' defaults.

Section 0 holds the two switches (row 0 the app's sounds, row 1 also saving the photo as taken); the
other rows open the rating page and a mail (section 1), the web page, the version information and
the QR reader (section 2). Every row's "number" is its section times ten plus its row.
"""
import plistlib
import sys
from pathlib import Path

SECTIONS = [
    ("通用", [("声音", True), ("保存结果时同时保存原图", False)]),
    ("支持", [("给我们评分", False), ("联系我们", False)]),
    ("关于", [("官方网站", False), ("版本信息", False), ("扫码验证", False)]),
]


def setup_main():
    return [
        {
            "p_Name": name,
            "p_SetUp": [
                {"itemName": title, "number": section * 10 + row, "value": value}
                for row, (title, value) in enumerate(rows)
            ],
        }
        for section, (name, rows) in enumerate(SECTIONS)
    ]


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources" / "setup_main.plist")
    with open(out, "wb") as handle:
        plistlib.dump(setup_main(), handle, sort_keys=False)


if __name__ == "__main__":
    main()
