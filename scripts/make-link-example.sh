#!/usr/bin/env bash
# Writes an example link_path.txt into DIR unless one is already there.
#
#   scripts/make-link-example.sh DIR
#
# Every example line is commented out with "//", so nothing opens until the
# user removes the "//" of a line. Lines end with CR LF.
set -euo pipefail

if [[ $# -ne 1 || ! -d $1 ]]; then
    echo "usage: $0 DIR (an existing folder)" >&2
    exit 2
fi
dir=$1
target=$dir/link_path.txt

if [[ -e $target ]]; then
    exit 0
fi

home=${HOME:-/home/user}
lines=(
    "// Kalvoreth link list: one document, folder, URL or program per line. \"//\" at the start comments a line out."
    "// 1行に1つ。行頭の // を消すとその行が開かれます。"
    "//$home/Documents/memo.txt"
    "//$home/Downloads"
    "//https://example.org"
    "//https://example.org 12:00:00"
    "//WMAX"
    "//https://example.com"
    "//WDEF"
    "//W003d"
    "//C005"
)

tmp=$(mktemp "$dir/.link_path.txt.XXXXXX")
trap 'rm -f -- "$tmp"' EXIT
printf '%s\r\n' "${lines[@]}" >"$tmp"
chmod 644 -- "$tmp"
# Linked in only when the name is free: a list that appeared meanwhile is kept.
if ! ln -- "$tmp" "$target" 2>/dev/null && [[ ! -e $target ]]; then
    mv -n -- "$tmp" "$target"
fi
