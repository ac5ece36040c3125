#!/usr/bin/env bash
# The Windows zip as a user gets it:
#
# 1. one folder, kalvoreth, holding the two programs, a fresh settings.txt, the
#    example list (Shift-JIS), the readme, the Wine font substitutes and
#    SHA256SUMS; the sums cover every other file and verify, and so does the
#    zip's own .sha256;
# 2. both programs carry a version resource with this version, the product,
#    a description and the copyright, and the manifest the same version;
# 3. the readme is UTF-8 with a byte-order mark and CR LF, and says where to
#    unzip, what ｽﾀｰﾄｱｯﾌﾟ and the reminder box are, and how to run it under Wine;
#    the .reg file holds exactly the substitutes of the project's prefix, and
#    only Wine's own key.
#
#   tests/package/zip.sh [ZIP]    (default: made by scripts/package-windows.sh)
set -euo pipefail

root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/../.." && pwd)
fail() {
    echo "FAIL: zip: $*" >&2
    exit 1
}
if [[ $# -ge 1 ]]; then
    zip=$(realpath -- "$1")
else
    "$root/scripts/package-windows.sh" >/dev/null
    zip=$root/build/kalvoreth-windows.zip
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/windows/CMakeCache.txt")
[[ -n $version ]] || fail "no version in build/windows"
work=$(mktemp -d "${TMPDIR:-/tmp}/kalvoreth-zip.XXXXXX")
trap 'rm -rf -- "$work"' EXIT

# ---- 1. the files and their sums ----
expected="kalvoreth/
kalvoreth/SHA256SUMS
kalvoreth/kalvoreth-list.exe
kalvoreth/kalvoreth.exe
kalvoreth/link_path.txt
kalvoreth/readme.txt
kalvoreth/settings.txt
kalvoreth/wine-fonts.reg"
listed=$(unzip -Z1 "$zip" | LC_ALL=C sort)
[[ $listed == "$expected" ]] || fail "the zip holds: $listed"
unzip -q "$zip" -d "$work"
dir=$work/kalvoreth
(cd -- "$dir" && sha256sum --check --strict --quiet SHA256SUMS) || fail "SHA256SUMS does not verify"
summed=$(sed 's/^[0-9a-f]\{64\}  //' "$dir/SHA256SUMS" | LC_ALL=C sort)
[[ $summed == "$(cd -- "$dir" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort)" ]] ||
    fail "SHA256SUMS does not list every file: $summed"
(cd -- "$(dirname -- "$zip")" && sha256sum --check --strict --quiet -- "$(basename -- "$zip").sha256") ||
    fail "$(basename -- "$zip").sha256 does not verify"
[[ $(stat -c %s -- "$dir/settings.txt") == 92 ]] || fail "settings.txt is not 92 bytes"
iconv -f CP932 -t UTF-8 <"$dir/link_path.txt" | grep -q '^//C:\\Users\\Public\\Documents\\メモ.txt'$'\r$' ||
    fail "link_path.txt is not the Shift-JIS example"

# ---- 2. the version resources ----
for program in kalvoreth kalvoreth-list; do
    info=$(python3 "$root/tests/package/versioninfo.py" "$dir/$program.exe") || fail "$program.exe: no version resource"
    for want in "FixedFileVersion=$version" "FixedProductVersion=$version" "041104B0/FileVersion=$version" \
        "041104B0/ProductVersion=$version" "041104B0/ProductName=Kalvoreth" \
        "041104B0/OriginalFilename=$program.exe"; do
        grep -qxF -- "$want" <<<"$info" || fail "$program.exe: no $want in: $info"
    done
    grep -q '^041104B0/FileDescription=Kalvoreth .' <<<"$info" || fail "$program.exe: no description: $info"
    grep -q '^041104B0/LegalCopyright=Copyright (C) [0-9]' <<<"$info" || fail "$program.exe: no copyright: $info"
done
wrestool -x --raw -t24 "$dir/kalvoreth.exe" | grep -q "name=\"Kalvoreth\" version=\"$version\"" ||
    fail "the manifest of kalvoreth.exe does not carry version $version"

# ---- 3. the readme and the Wine fonts ----
readme=$dir/readme.txt
[[ $(head -c 3 "$readme" | od -A n -t x1 | tr -d ' ') == efbbbf ]] || fail "the readme has no byte-order mark"
! grep -qv $'\r$' "$readme" || fail "the readme has lines without CR LF"
for phrase in "Kalvoreth $version" 'C:\Users\<名前>\kalvoreth' "Program Files" "kalvoreth\\kalvoreth" \
    "ｽﾀｰﾄｱｯﾌﾟ" "shell:startup" "ショートカットファイルが作成されていません" "kalvoreth.lnk" \
    "終了まであと3分を切りました。延長しますか？" "ｷｬﾝｾﾙ" "右クリック" "ＭＳ Ｐゴシック" \
    "sudo apt-get install fonts-ipafont-gothic" "LANG=ja_JP.UTF-8 wine kalvoreth.exe" \
    "wine regedit wine-fonts.reg" "Get-FileHash"; do
    grep -qF -- "$phrase" "$readme" || fail "the readme does not say \"$phrase\""
done
! grep -q '@[A-Z]*@' "$readme" || fail "the readme has an unfilled placeholder"
reg=$(iconv -f UTF-16 -t UTF-8 <"$dir/wine-fonts.reg" | tr -d '\r')
[[ $(head -c 2 "$dir/wine-fonts.reg" | od -A n -t x1 | tr -d ' ') == fffe ]] || fail "wine-fonts.reg is not UTF-16"
# shellcheck source=scripts/wine-env.sh
source "$root/scripts/wine-env.sh"
want_lines=$(kal_wine_font_reg | sed -n '/^\[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements\]$/,/^$/p' | grep .)
[[ $(grep '^[["]' <<<"$reg") == "$want_lines" ]] || fail "wine-fonts.reg differs from the prefix's substitutes: $reg"
! grep -q HKEY_LOCAL_MACHINE <<<"$reg" || fail "wine-fonts.reg writes outside Wine's own key"
echo "PASS: zip: one folder, sums verify, version $version in both programs, the readme and the Wine fonts"
