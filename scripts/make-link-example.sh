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

# Absolute paths are written as file:// URLs: a leading "/" would be read as a
# schedule prefix of the line.
home=${HOME:-/home/user}
home_url=file://$(printf '%s' "$home" | perl -pe 's/([^A-Za-z0-9\-._~\/])/sprintf("%%%02X", ord $1)/ge')
lines=(
    "// Kalvoreth link list: one document, folder, URL or program per line. \"//\" at the start comments a line out."
    "// 1行に1つ。行頭の // を消すとその行が開かれます。"
    "//$home_url/Documents/memo.txt"
    "//$home_url/Downloads"
    "//https://example.org"
    "// 時刻で開くには行末に「 12:00:00」のように時刻を書きます。行頭に // のある時刻付きの行は何も開きません。"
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
