#!/usr/bin/env python3
"""Prints the version resource of a Windows program as Explorer reads it.

    versioninfo.py FILE.exe

Takes the raw VS_VERSIONINFO resource out with wrestool (icoutils) and prints
one "name=value" line per entry: "FixedFileVersion" and "FixedProductVersion"
from the fixed part (a.b.c.d), then every string of each string table, named
"TABLE/name" (for example "041104B0/ProductVersion"). Exit status 1 when the
program has no version resource or it is malformed.
"""
import struct
import subprocess
import sys


def align(offset):
    return (offset + 3) & ~3


def read_key(data, offset):
    end = offset
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[offset:end].decode("utf-16-le"), end + 2


def node(data, offset):
    """One block: (key, value bytes, type, children, end offset)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    if length < 6 or offset + length > len(data):
        raise ValueError(f"block at {offset} runs past the resource")
    end = offset + length
    key, pos = read_key(data, offset + 6)
    pos = align(pos)
    size = value_length * 2 if kind == 1 else value_length
    value = data[pos:pos + size]
    pos = align(pos + size)
    children = []
    while pos < end:
        child = node(data, pos)
        children.append(child)
        pos = align(child[4])
    return key, value, kind, children, end


def main():
    raw = subprocess.run(["wrestool", "-x", "--raw", "-t16", sys.argv[1]],
                         check=True, capture_output=True).stdout
    if not raw:
        print(f"{sys.argv[1]}: no version resource", file=sys.stderr)
        return 1
    key, value, _, children, _ = node(raw, 0)
    if key != "VS_VERSION_INFO" or len(value) < 52:
        print(f"{sys.argv[1]}: not a version resource ({key!r})", file=sys.stderr)
        return 1
    fixed = struct.unpack_from("<13I", value)
    if fixed[0] != 0xFEEF04BD:
        print(f"{sys.argv[1]}: bad fixed file info signature", file=sys.stderr)
        return 1

    def dotted(ms, ls):
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"

    print("FixedFileVersion=" + dotted(fixed[2], fixed[3]))
    print("FixedProductVersion=" + dotted(fixed[4], fixed[5]))
    for child in children:
        if child[0] != "StringFileInfo":
            continue
        for table in child[3]:
            for entry in table[3]:
                text = entry[1].decode("utf-16-le").rstrip("\0")
                print(f"{table[0]}/{entry[0]}={text}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
