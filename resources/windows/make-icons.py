#!/usr/bin/env python3
"""Draws the program's two icons as .ico files (16, 24, 32 and 48 pixels, 32-bit).

    resources/windows/make-icons.py OUTDIR

kalvoreth.ico (resource 128): a white power symbol on a dark blue round tile.
kalvoreth-quit.ico (resource 129): the same with a red badge in the lower right
corner, the mark of a start with the PC while the list holds a QUIT line.
The checked-in files were made with this script; run it again after a change.
"""
import math
import struct
import sys

SIZES = (16, 24, 32, 48)
SAMPLES = 4  # per axis, for smooth edges


def inside_round_rect(x, y, s):
    r = s * 0.22
    lo, hi = 0.5, s - 0.5
    if x < lo or x > hi or y < lo or y > hi:
        return False
    cx = min(max(x, lo + r), hi - r)
    cy = min(max(y, lo + r), hi - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def on_symbol(x, y, s):
    w = max(1.5, s * 0.11) / 2
    cx, cy, rad = s * 0.5, s * 0.53, s * 0.26
    d = math.hypot(x - cx, y - cy)
    angle = math.degrees(math.atan2(cx - x, cy - y))  # 0 straight up
    if abs(d - rad) <= w and abs(angle) >= 40:
        return True
    # the bar, with round caps
    top, bottom = s * 0.17, s * 0.50
    ny = min(max(y, top), bottom)
    return math.hypot(x - cx, y - ny) <= w


def badge(x, y, s):
    d = s * 0.46
    cx = cy = s - d / 2 - 0.5
    dist = math.hypot(x - cx, y - cy)
    if dist > d / 2:
        return None
    rim = max(1.0, s * 0.06)
    if dist > d / 2 - rim:
        return (255, 255, 255)
    if abs(y - cy) <= max(1.2, s * 0.08) / 2 and abs(x - cx) <= d * 0.22:
        return (255, 255, 255)
    return (0xE0, 0x20, 0x20)


def pixel(px, py, s, quit_mark):
    acc = [0.0, 0.0, 0.0, 0.0]
    for i in range(SAMPLES):
        for j in range(SAMPLES):
            x = px + (i + 0.5) / SAMPLES
            y = py + (j + 0.5) / SAMPLES
            colour = None
            if quit_mark:
                colour = badge(x, y, s)
            if colour is None and inside_round_rect(x, y, s):
                colour = (255, 255, 255) if on_symbol(x, y, s) else (0x1F, 0x4E, 0x79)
            if colour is not None:
                acc[0] += colour[0]
                acc[1] += colour[1]
                acc[2] += colour[2]
                acc[3] += 255
    n = SAMPLES * SAMPLES
    a = acc[3] / n
    if a == 0:
        return (0, 0, 0, 0)
    # colour averaged over the covered samples only
    k = 255 / acc[3]
    return (round(acc[0] * k), round(acc[1] * k), round(acc[2] * k), round(a))


def image(s, quit_mark):
    rows = []
    for py in range(s - 1, -1, -1):  # bottom-up
        row = b""
        for px in range(s):
            r, g, b, a = pixel(px, py, s, quit_mark)
            row += bytes((b, g, r, a))
        rows.append(row)
    xor = b"".join(rows)
    mask_row = ((s + 31) // 32) * 4
    and_mask = b"\0" * (mask_row * s)
    header = struct.pack("<IiiHHIIiiII", 40, s, s * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    return header + xor + and_mask


def ico(quit_mark):
    images = [image(s, quit_mark) for s in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def main():
    outdir = sys.argv[1] if len(sys.argv) > 1 else "."
    for name, quit_mark in (("kalvoreth.ico", False), ("kalvoreth-quit.ico", True)):
        with open(f"{outdir}/{name}", "wb") as f:
            f.write(ico(quit_mark))


if __name__ == "__main__":
    main()
