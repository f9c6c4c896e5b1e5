#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright 2026 Qel Audio Converter developers
"""Draws the picture the clip dialog shows where a video would play: a portable music player
with its earphones, 180x225 pixels, written as XPM.

    res/split/make-player-picture.py     rewrites player-picture.xpm
"""
import math
import os

W, H = 180, 225
HERE = os.path.dirname(os.path.abspath(__file__))

PALETTE = {
    "background": (0xDD, 0xE6, 0xEF),
    "body": (0x3A, 0x3F, 0x47),
    "body_edge": (0x22, 0x25, 0x2A),
    "screen": (0x8F, 0xC6, 0xF0),
    "screen_text": (0x25, 0x63, 0xA8),
    "wheel": (0xC9, 0xCE, 0xD4),
    "wheel_centre": (0x5A, 0x60, 0x68),
    "cable": (0xF4, 0xF4, 0xF4),
    "cable_edge": (0x9A, 0xA0, 0xA8),
    "bud": (0xFF, 0xFF, 0xFF),
}


def rounded_rect(x, y, left, top, right, bottom, radius):
    if x < left or x > right or y < top or y > bottom:
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def bezier(p0, p1, p2, steps=200):
    return [((1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * p1[0] + t * t * p2[0],
             (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * p1[1] + t * t * p2[1])
            for t in (i / steps for i in range(steps + 1))]


CABLES = [bezier((78, 62), (60, 20), (38, 40)), bezier((102, 62), (120, 20), (142, 40))]
BUDS = [(36, 44), (144, 44)]


def near_cable(x, y, width):
    return any(math.hypot(x - px, y - py) <= width for cable in CABLES for px, py in cable[::2])


def shade(x, y):
    for bx, by in BUDS:
        d = math.hypot(x - bx, y - by)
        if d <= 12:
            return "bud" if d <= 10.5 else "cable_edge"
    if y < 66 and near_cable(x, y, 2.2):
        return "cable" if near_cable(x, y, 1.2) else "cable_edge"
    if rounded_rect(x, y, 44, 62, 136, 208, 12):
        if not rounded_rect(x, y, 46, 64, 134, 206, 10):
            return "body_edge"
        if 54 <= x <= 126 and 74 <= y <= 122:
            # A few lines of "title" on the screen.
            if 60 <= x <= 118 and any(abs(y - ly) <= 1.5 for ly in (86, 96)) and x < 60 + (
                    58 if y < 90 else 40):
                return "screen_text"
            return "screen"
        d = math.hypot(x - 90, y - 162)
        if d <= 9:
            return "wheel_centre"
        if d <= 28:
            return "wheel"
        return "body"
    return "background"


def main():
    names = list(PALETTE)
    codes = {name: chr(ord("a") + i) for i, name in enumerate(names)}
    lines = ["/* XPM */", "static const char* const player_picture_xpm[] = {",
             '"%d %d %d 1",' % (W, H, len(names))]
    for name in names:
        lines.append('"%s c #%02X%02X%02X",' % ((codes[name],) + PALETTE[name]))
    for y in range(H):
        row = "".join(codes[shade(x + 0.5, y + 0.5)] for x in range(W))
        lines.append('"%s"%s' % (row, "," if y < H - 1 else ""))
    lines.append("};")
    with open(os.path.join(HERE, "player-picture.xpm"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
