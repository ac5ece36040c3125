#!/usr/bin/env bash
# Writes a fresh settings.txt into DIR unless one is already there.
#
#   scripts/make-settings.sh DIR
#
# settings.txt is 92 bytes: 23 little-endian 32-bit integers. An existing file
# is never touched; the new one appears whole or not at all.
set -euo pipefail

if [[ $# -ne 1 || ! -d $1 ]]; then
    echo "usage: $0 DIR (an existing folder)" >&2
    exit 2
fi
dir=$1
target=$dir/settings.txt

if [[ -e $target ]]; then
    exit 0
fi

# The time the program was last closed: 2011-01-01 00:00:00 local time, the
# mark of a window position that was never saved. The program recognises that
# midnight in every time zone, so a file made here centres the first window on
# a PC set to any other zone too.
closed=$(date -d '2011-01-01 00:00:00' +%s)

# One value per field, in file order (byte offset in the comment).
values=(
    0 0 0 0 0       #  0 power-off kind, countdown choice, auto-extend, saved set hour and minute
    1 0             # 20 link mode, start-up registration
    "$closed" 0     # 28 time closed, uptime at close
    0 12 0          # 36 after switch time, switch hour and minute
    5 0             # 48 non-start hour and minute
    0 0 0           # 56 start-up link off, start-up wait, timed launch state
    10000 10000 10  # 68 waits: start-up, resume, normal
    1               # 80 shutdown mode
    0 0             # 84 window position x, y
)
if [[ ${#values[@]} -ne 23 ]]; then
    echo "make-settings: internal error: ${#values[@]} values" >&2
    exit 1
fi

tmp=$(mktemp "$dir/.settings.txt.XXXXXX")
trap 'rm -f -- "$tmp"' EXIT
perl -e 'print pack("l<23", @ARGV)' -- "${values[@]}" >"$tmp"
size=$(stat -c %s -- "$tmp")
if [[ $size -ne 92 ]]; then
    echo "make-settings: wrote $size bytes instead of 92" >&2
    exit 1
fi
chmod 644 -- "$tmp"
# A hard link is created only when the name is free: a file that appeared in
# the meantime is kept as it is.
if ! ln -- "$tmp" "$target" 2>/dev/null && [[ ! -e $target ]]; then
    # No hard links on this file system: a rename that refuses to overwrite.
    mv -n -- "$tmp" "$target"
fi
