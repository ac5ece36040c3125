#!/usr/bin/env python3
"""Draws the program's icon for the Linux menus: an SVG and PNGs in the hicolor layout.

    resources/linux/make-icons.py OUTDIR

Writes OUTDIR/scalable/apps/kalvoreth.svg and OUTDIR/NxN/apps/kalvoreth.png for
the usual sizes. The picture is the one the program draws for its window and
tray (src/gui/qt/Icons.cpp) and the Windows icons (resources/windows/make-icons.py,
whose drawing the PNGs reuse): a white power symbol on a dark blue round tile.
The checked-in files in resources/linux/icons were made with this script; run
it again after a change of the picture.
"""
import importlib.util
import math
import os
import struct
import sys
import zlib

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
HERE = os.path.dirname(os.path.abspath(__file__))

_spec = importlib.util.spec_from_file_location(
    "windows_icons", os.path.join(HERE, "..", "windows", "make-icons.py"))
windows_icons = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(windows_icons)


def png(size):
    rows = []
    for py in range(size):  # top-down
        row = bytearray(b"\0")  # filter: none
        for px in range(size):
            row += bytes(windows_icons.pixel(px, py, size, False))
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def svg():
    s = 256.0
    width = s * 0.11
    cx, cy, r = s * 0.5, s * 0.53, s * 0.26
    dx, dy = r * math.sin(math.radians(40)), r * math.cos(math.radians(40))
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <rect x="0.5" y="0.5" width="{s - 1:g}" height="{s - 1:g}" rx="{s * 0.22:g}" fill="#1f4e79"/>
  <g fill="none" stroke="#ffffff" stroke-width="{width:g}" stroke-linecap="round">
    <path d="M {cx + dx:.2f} {cy - dy:.2f} A {r:g} {r:g} 0 1 1 {cx - dx:.2f} {cy - dy:.2f}"/>
    <path d="M {cx:g} {s * 0.17:g} V {s * 0.5:g}"/>
  </g>
</svg>
"""


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    outdir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "icons")
    write(os.path.join(outdir, "scalable", "apps", "kalvoreth.svg"), svg().encode())
    for size in SIZES:
        write(os.path.join(outdir, f"{size}x{size}", "apps", "kalvoreth.png"), png(size))


if __name__ == "__main__":
    main()
