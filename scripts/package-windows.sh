#!/usr/bin/env bash
# Makes kalvoreth-windows.zip: the Windows program kalvoreth.exe and the list
# tool kalvoreth-list.exe (cross-built with the windows preset), a fresh
# settings.txt, a commented example link_path.txt in Shift-JIS, a readme in
# Japanese and English (resources/windows/readme.txt), the Wine font
# substitutes, and SHA256SUMS of them all. Prints the sums.
#
#   scripts/package-windows.sh [ZIP]     (default: build/kalvoreth-windows.zip)
#
# Everything goes into one folder "kalvoreth" inside the zip.
set -euo pipefail

root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)
zip_path=$(realpath -m -- "${1:-$root/build/kalvoreth-windows.zip}")
cd -- "$root"

cmake --preset windows >/dev/null
# Only the two programs: the zip needs no tests.
cmake --build --preset windows --target kalvoreth kalvoreth-list >/dev/null

build=$root/build/windows
program=$(find "$build/src" -name kalvoreth.exe -type f -print -quit)
list_tool=$build/src/cli/kalvoreth-list.exe
if [[ -z $program ]]; then
    echo "package-windows: kalvoreth.exe was not built (the Win32 program is src/gui/win32)" >&2
    exit 1
fi

stage=$(mktemp -d)
trap 'rm -rf -- "$stage"' EXIT
dir=$stage/kalvoreth
mkdir -- "$dir"
cp -- "$program" "$list_tool" "$dir/"
x86_64-w64-mingw32-strip -- "$dir/kalvoreth.exe" "$dir/kalvoreth-list.exe"
scripts/make-settings.sh "$dir"

# The example list in Shift-JIS (code page 932) with CR LF, as the program's
# own lists are; every line is commented out, so nothing opens until the user
# removes a "//".
lines=(
    "// Kalvoreth のリンクリスト: 1行に1つ、開く文書・フォルダ・URL・プログラムを書きます。"
    "// 行頭の // を消すとその行が開かれます。Shift-JIS でも UTF-8 でも保存できます。"
    "// Kalvoreth link list: one document, folder, URL or program per line; remove the \"//\" to use a line."
    "//C:\\Users\\Public\\Documents\\メモ.txt"
    "//C:\\Users\\Public\\Pictures"
    "//https://example.org"
    "// 時刻で開くには行末に「 12:00:00」のように時刻を書きます。行頭に // のある時刻付きの行は何も開きません。"
    "//WMAX"
    "//https://example.com"
    "//WDEF"
    "//W003d"
    "//C005"
)
printf '%s\r\n' "${lines[@]}" | iconv -f UTF-8 -t CP932 >"$dir/link_path.txt"

# The readme (resources/windows/readme.txt) in UTF-8 with a byte-order mark
# and CR LF, which Notepad reads.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
{
    printf '\xef\xbb\xbf'
    sed -e "s/@VERSION@/$version/" -e 's/$/\r/' resources/windows/readme.txt
} >"$dir/readme.txt"

# For Wine only: the substitutes for the Windows Japanese fonts, the same as
# the project's own prefix gets (scripts/wine-env.sh), but only the key that
# Wine alone reads, so that importing it on Windows changes nothing there.
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
kal_wine_font_reg | awk '
    NR == 1 { print; print ""; next }
    /^\[/ { keep = ($0 == "[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]") }
    keep' | sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16 >"$dir/wine-fonts.reg"

# The sums of every file, inside the zip; checked with sha256sum -c or
# compared with Get-FileHash on Windows.
(cd -- "$dir" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort |
    xargs -d '\n' sha256sum --) >"$stage/SHA256SUMS"
mv -- "$stage/SHA256SUMS" "$dir/SHA256SUMS"

rm -f -- "$zip_path"
mkdir -p -- "$(dirname -- "$zip_path")"
(cd -- "$stage" && zip -q -r -X "$zip_path" kalvoreth)
(cd -- "$(dirname -- "$zip_path")" && sha256sum -- "$(basename -- "$zip_path")") >"$zip_path.sha256"
echo "package-windows: $zip_path"
echo "package-windows: SHA-256 of the files in it (also in its SHA256SUMS):"
sed 's/^/  /' "$dir/SHA256SUMS"
echo "package-windows: SHA-256 of the zip (also in $(basename -- "$zip_path").sha256):"
sed 's/^/  /' "$zip_path.sha256"
