#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# Copyright 2026 Qel Audio Converter developers
"""Draws the application icon (a speaker sending out sound waves on a blue tile) at 32x32 and
16x16 as XPM for the windows, and writes the same drawing as SVG for the desktop entry.

    res/icon/make-icon.py        rewrites qel-icon-32.xpm, qel-icon-16.xpm, qel-audio-converter.svg
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(HERE)

TILE = (0x25, 0x63, 0xA8)
TILE_EDGE = (0x17, 0x3F, 0x70)
SPEAKER = (0xFF, 0xFF, 0xFF)
WAVES = (0xFF, 0xB3, 0x47)

# The drawing in a 32-unit square.
SPEAKER_POLYGON = [(6, 12.5), (11, 12.5), (17, 7), (17, 25), (11, 19.5), (6, 19.5)]
WAVE_CENTRE = (17.5, 16)
WAVE_RADII = (5.5, 10)
WAVE_WIDTH = 2.2
WAVE_HALF_ANGLE = 50  # degrees either side of the horizontal


def in_rounded_square(x, y, inset, radius):
    lo, hi = inset, 32 - inset
    if x < lo or x > hi or y < lo or y > hi:
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def in_polygon(x, y, points):
    inside = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def in_wave(x, y):
    dx, dy = x - WAVE_CENTRE[0], y - WAVE_CENTRE[1]
    if dx <= 0:
        return False
    angle = math.degrees(math.atan2(abs(dy), dx))
    if angle > WAVE_HALF_ANGLE:
        return False
    distance = math.hypot(dx, dy)
    return any(abs(distance - r) <= WAVE_WIDTH / 2 for r in WAVE_RADII)


def shade(x, y):
    """Colour of one point of the drawing, or None outside the tile."""
    if not in_rounded_square(x, y, 0.5, 6):
        return None
    if in_polygon(x, y, SPEAKER_POLYGON):
        return SPEAKER
    if in_wave(x, y):
        return WAVES
    if not in_rounded_square(x, y, 1.7, 5):
        return TILE_EDGE
    return TILE


def render(size, samples=6):
    scale = 32.0 / size
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(samples):
                for sx in range(samples):
                    colour = shade((px + (sx + 0.5) / samples) * scale,
                                   (py + (sy + 0.5) / samples) * scale)
                    if colour:
                        covered += 1
                        for c in range(3):
                            total[c] += colour[c]
            if covered * 2 < samples * samples:
                row.append(None)
            else:
                # Channels rounded to sixteen steps keep the palette small.
                row.append(tuple(min(255, int(round(t / covered / 17.0)) * 17) for t in total))
        pixels.append(row)
    return pixels


def write_xpm(path, name, pixels):
    colours = sorted({p for row in pixels for p in row if p})
    chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-"
    codes = {}
    for i, colour in enumerate(colours):
        codes[colour] = chars[i // len(chars)] + chars[i % len(chars)]
    size = len(pixels)
    lines = ["/* XPM */", "static const char* const %s[] = {" % name,
             '"%d %d %d 2",' % (size, size, len(colours) + 1), '"   c None",']
    for colour in colours:
        lines.append('"%s c #%02X%02X%02X",' % ((codes[colour],) + colour))
    for row in pixels:
        lines.append('"%s",' % "".join(codes[p] if p else "  " for p in row))
    lines[-1] = lines[-1].rstrip(",")
    lines.append("};")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def write_svg(path):
    def hexcolour(c):
        return "#%02X%02X%02X" % c

    points = " ".join("%g,%g" % p for p in SPEAKER_POLYGON)
    arcs = []
    for r in WAVE_RADII:
        a = math.radians(WAVE_HALF_ANGLE)
        x0 = WAVE_CENTRE[0] + r * math.cos(a)
        y0 = WAVE_CENTRE[1] - r * math.sin(a)
        y1 = WAVE_CENTRE[1] + r * math.sin(a)
        arcs.append('  <path d="M %.3f %.3f A %g %g 0 0 1 %.3f %.3f" fill="none" stroke="%s" '
                    'stroke-width="%g"/>' % (x0, y0, r, r, x0, y1, hexcolour(WAVES), WAVE_WIDTH))
    svg = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 32 32">',
        '  <title>Qel Audio Converter</title>',
        '  <rect x="0.5" y="0.5" width="31" height="31" rx="6" fill="%s"/>' % hexcolour(TILE_EDGE),
        '  <rect x="1.7" y="1.7" width="28.6" height="28.6" rx="5" fill="%s"/>' % hexcolour(TILE),
        '  <polygon points="%s" fill="%s"/>' % (points, hexcolour(SPEAKER)),
    ] + arcs + ['</svg>']
    with open(path, "w") as out:
        out.write("\n".join(svg) + "\n")


if __name__ == "__main__":
    write_xpm(os.path.join(HERE, "qel-icon-32.xpm"), "qel_icon_32_xpm", render(32))
    write_xpm(os.path.join(HERE, "qel-icon-16.xpm"), "qel_icon_16_xpm", render(16))
    write_svg(os.path.join(HERE, "qel-audio-converter.svg"))
