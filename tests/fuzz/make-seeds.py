#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into seeds/<target>/.

The seeds are realistic list files (keyword lines, schedules in prefixes,
timed lines, CR LF / LF / CR line ends, Shift-JIS names) and settings images
of 92 bytes, each with the few header bytes its target reads first.
Run it again after changing the inputs below; the files are kept in git.
"""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# Shift-JIS names: メモ.txt, D:\資料\予定.xls (予 ends in a backslash byte).
MEMO = b"\x83\x81\x83\x82.txt"
PLAN = b"D:\\\x8e\x91\x97\xbf\\\x97\x5c\x92\xe8.xls"

EVERYDAY = [
    b"C005", b"S030 010", b"H020", b"WMAX 500 500", b"*notepad.exe", b"-//report.txt",
    b"//old.txt", b"+-*tool.exe", b"WDEF", b"https://example.com/", b"W003d", b"CLOSE browser.exe",
    b"a.txt 005", MEMO, b"calc.exe 12:00:00", b"_memo.txt_08:30:00", b"WAIT 07:00:00",
    b"W002u 12:00:05", b"CLOSE browser.exe 18:00:00", b"//x.txt 12:00:00", PLAN + b" 23:59:59",
]
SCHEDULES = [
    b"a.txt", b"-b.txt", b"*k.txt", b"//d.txt", b"e.txt 12:00:00", b"*-app.exe", b"//*page.html",
    b"//-page.html", b"+-*tool.exe", b"+*", b"///x", b"-+x", b"*+x", b"+/-/x", b"", b"----",
]
QUIT = [b"WMAX", b"a.txt", b"W010d", b"page.html 010 QUIT", b"b.txt"]
ODD = [b"S10 020", b"WMAX 1 2", b"W05d", b"x 24:00:00", b"y 23:60:00", b"CLOSE 12:00:00",
       b"CLOSE a 99:00:00", b"S010", b"H001 002", b"WMAX 999 000", b"\t//", b"z_00:00:00"]

LISTS = {
    "everyday-crlf": b"\r\n".join(EVERYDAY),
    "everyday-lf-final": b"\n".join(EVERYDAY) + b"\n",
    "everyday-cr": b"\r".join(EVERYDAY) + b"\r",
    "schedules-crlf-final": b"\r\n".join(SCHEDULES) + b"\r\n",
    "quit": b"\r\n".join(QUIT),
    "odd-mixed-ends": b"\r\n".join(ODD[:4]) + b"\n" + b"\r".join(ODD[4:8]) + b"\r\n" + b"\n".join(ODD[8:]),
    "empty": b"",
}


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def settings(**changed):
    # The delivered defaults; 28 is the "never saved" close time (2011-01-01 00:00 at UTC+9).
    fields = {0: 0, 4: 0, 8: 0, 12: 0, 16: 0, 20: 1, 24: 0, 28: 1293807600, 32: 0, 36: 0, 40: 12, 44: 0,
              48: 5, 52: 0, 56: 0, 60: 0, 64: 0, 68: 10000, 72: 10000, 76: 10, 80: 1, 84: 0, 88: 0}
    for k, v in changed.items():
        fields[int(k[1:])] = v
    return b"".join(u32(fields[o]) for o in range(0, 92, 4))


def write(target, name, data):
    folder = os.path.join(HERE, "seeds", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    shutil.rmtree(os.path.join(HERE, "seeds"), ignore_errors=True)
    for name, data in LISTS.items():
        write("linkrun", name, data)
        write("timedlist", name, u32(43200) + u32(30010) + u32(20000) + u32(5) + data)
        write("plan", name, u32(43200) + u32(30010) + u32(20000) + u32(5) + data)
        write("comment", name + "-add", b"\x00" + b"\x01" + b"2" + b"\x01" + b"5" + data)
        write("comment", name + "-inner", b"\x01" + b"\x01" + b"1" + b"\x00" + data)
        write("slide", name, b"\x00" + u32(8 * 3600) + u32(9 * 3600) + u32(600) + data)
        write("slide", name + "-fields", b"\x01" + b"".join(bytes([len(f)]) + f for f in
                                                           [b"23", b"00", b"00", b"01", b"00", b"00", b"3600"]) + data)

    # Faults found by fuzzing, kept as seeds so that they stay mended.
    # A lone CR is a line end: the run and the slide once joined the two lines.
    write("linkrun", "found-lone-cr", b"a\rb")
    write("slide", "found-lone-cr", b"\x00" + u32(0) + u32(86399) + u32(60) + b"a 10:00:00\rb")

    for name, fields in {"plain": (b"30", b"20", b"5"), "pairs": (b"030 010", b"20 5", b"0"),
                         "refused": (b"-1", b"1000", b"5 "), "empty": (b"", b"", b"")}.items():
        write("waitfields", name, b"".join(bytes([len(f)]) + f for f in fields) +
              u32(30) + u32(10) + u32(20) + u32(0) + u32(5))

    images = {
        "defaults": settings(),
        "with-the-pc": settings(o24=1, o28=1765700000, o32=3600),
        "after-switch": settings(o24=1, o36=1, o40=8, o44=30, o28=1765700000, o32=100),
        "timed-off": settings(o64=2, o20=0, o56=1),
        "hibernate-autoextend": settings(o0=1, o8=1, o12=23, o16=59, o80=0, o84=300, o88=200),
        "large-fields": settings(o12=0x7FFFFFFF, o16=0x7FFFFFFF, o40=0x7FFFFFFF, o76=0x7FFFFFFF),
        "text-saved-over": (b"this file was saved by a text editor\r\n" * 3)[:92],
    }
    header = lambda length, uptime, hour, minute, ticks, flags: (
        bytes([length]) + u32(uptime) + bytes([hour, minute, ticks, flags]))
    for name, image in images.items():
        write("settings", name, header(92, 120, 7, 59, 30, 0x0A) + image + LISTS["everyday-crlf"])
    write("settings", "short-file", header(0x80 | 40, 3000, 12, 0, 10, 0x00) + settings()[:40] + LISTS["quit"])
    # Found: a set hour of 0x7fffffff overflowed in the start-up mode decision.
    write("settings", "found-set-hour-overflow", header(92, 120, 7, 59, 1, 0x00) + settings(o12=0x7FFFFFFF))
    write("settings", "no-list", header(92, 60, 0, 0, 5, 0x01) + settings(o24=1))
    write("settings", "minutes", header(92, 200, 11, 58, 40, 0x06) + settings(o24=1, o28=1765700000) +
          LISTS["schedules-crlf-final"])


if __name__ == "__main__":
    main()
