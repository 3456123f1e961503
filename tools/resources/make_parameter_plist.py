#!/usr/bin/env python3
"""Writes resources/Parameter.plist: the app's configuration table, pointing at the local reference server."""
import plistlib
import sys
from pathlib import Path

SERVER = "http://127.0.0.1:8765"
# Element 0 of every address list is never used; it points at the discard port so that any use shows.
UNUSED = "http://127.0.0.1:9"


def address(path):
    return [UNUSED + path, SERVER + path]


WOMAN_TEMPLATES = {
    "B004": ("柳叶眉", "眉形细长如柳叶，温婉柔和，适合大多数脸型。"),
    "P003": ("平眉", "平直自然，显得年轻有活力，适合长脸。"),
    "B001": ("标准眉", "眉峰位于眉长三分之二处，端庄大方。"),
    "A002": ("挑眉", "眉峰上扬，干练有神，适合圆脸。"),
    "S005": ("弯月眉", "弧度柔美，温柔可人，适合方脸。"),
    "Y006": ("一字眉", "眉形平直浓密，清新自然，适合长脸。"),
}
MAN_TEMPLATES = {
    "NJ001": ("剑眉", "眉尾上扬如剑，英气逼人。"),
    "NJ002": ("平直眉", "平直利落，沉稳干净。"),
    "NJ003": ("浓粗眉", "浓密有型，阳刚硬朗。"),
    "NJ004": ("上扬眉", "眉峰清晰，精神饱满。"),
}


def template_table(templates):
    return {
        template_id: {
            "browName": name,
            "browPicKey": "brow_" + template_id,
            "browSelectedKey": "brow_" + template_id + "_selected",
            "browCoursePic": "course_" + template_id,
        }
        for template_id, (name, _) in templates.items()
    }


def parameter_table():
    return {
        "URL": {
            "APP_URL": address("/store/lookup"),
            "applyNewUser": address("/account/applyNewUser"),
            "loginSystem": address("/account/loginSystem"),
            "logSendURL": address("/log/upload"),
            "httpUpdateURL": address("/content"),
            "AppEvalute_URL": address("/store/review"),
            "web_URL": address("/web/"),
            "contractMail": ["service@velorin.example", "service@velorin.example"],
            "upLoadImageURL": address("/makeover/upload"),
            "makeUpURLnew": address("/makeover/makeup"),
            "downloadImageURL": [UNUSED, SERVER],
            "makeUpBrowCourse": address("/makeover/course"),
        },
        "httpVersion": "1.0",
        "welcomePicName": ["welcome_1", "welcome_2", "welcome_3"],
        "upLoadImgSize": 300,
        "adjustKeyDic": [
            {"templateID": "B004", "color": "black", "density": "0.70", "browSize": "M"},
            {"templateID": "NJ001", "color": "black", "density": "0.70", "browSize": "M"},
        ],
        "womanAndMan": [template_table(WOMAN_TEMPLATES), template_table(MAN_TEMPLATES)],
        "browSizeNameAndSize": {"S": "细", "M": "适中", "L": "粗"},
        "browColorNameAndColor": {
            "black0-50": "浅黑色",
            "black51-100": "黑色",
            "brown0-50": "浅棕色",
            "brown51-100": "棕色",
        },
        "browToWords": {
            template_id: words
            for template_id, (_, words) in {**WOMAN_TEMPLATES, **MAN_TEMPLATES}.items()
        },
    }


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources" / "Parameter.plist")
    with open(out, "wb") as handle:
        plistlib.dump(parameter_table(), handle, sort_keys=False)


if __name__ == "__main__":
    main()
