#!/usr/bin/env python3
"""Writes the camera's curves file "20160310" to resources/camera/20160310.acv in the Photoshop curves
format: a big-endian version (1) and curve count, then per curve its point count and (output, input)
pairs, the composite curve first, then red, green and blue.

The curves flatter a face seen by a webcam: the composite lifts the shadows and middle tones a
little and keeps black and white where they are; red rises and blue falls a touch, for a warmer skin.
The output is the same on every run.
"""
import struct
import sys
from pathlib import Path

# (input, output) points of each curve, in the file's order.
CURVES = [
    [(0, 0), (64, 74), (128, 142), (192, 204), (255, 255)],  # composite: gentle brightening
    [(0, 0), (128, 134), (255, 255)],                          # red: a little warmer
    [(0, 0), (128, 130), (255, 255)],                          # green
    [(0, 0), (128, 122), (255, 250)],                          # blue: a little less cold
]


def acv(curves):
    data = struct.pack(">HH", 1, len(curves))
    for points in curves:
        data += struct.pack(">H", len(points))
        for point_in, point_out in points:
            data += struct.pack(">HH", point_out, point_in)
    return data


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources/camera"
    out.mkdir(parents=True, exist_ok=True)
    (out / "20160310.acv").write_bytes(acv(CURVES))


if __name__ == "__main__":
    main()
