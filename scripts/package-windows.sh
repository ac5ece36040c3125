#!/usr/bin/env bash
# Makes kalvoreth-windows.zip: the Windows program kalvoreth.exe and the list
# tool kalvoreth-list.exe (cross-built with the windows preset), a fresh
# settings.txt, a commented example link_path.txt in Shift-JIS, and a short
# readme in Japanese and English.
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

# The readme in UTF-8 with a byte-order mark and CR LF, which Notepad reads.
{
    printf '\xef\xbb\xbf'
    sed 's/$/\r/' <<'README'
Kalvoreth (Windows)
===================

[日本語]
1. この zip をユーザーが書き込めるフォルダ (例: C:\Users\<名前>\kalvoreth) に展開します。
   Program Files の下は書き込めないので使えません。設定 (settings.txt) とリンクリスト
   (link_path.txt) は kalvoreth.exe と同じフォルダに置かれます。
2. kalvoreth.exe を起動します。タスクトレイにアイコンが出ます。
3. Windows と一緒に起動するには、まずデスクトップに kalvoreth.exe へのショートカットを
   作り、名前を「kalvoreth」(kalvoreth.lnk) にします。そのあと本体の「ｽﾀｰﾄｱｯﾌﾟ」に
   チェックを入れると、そのショートカットがスタートアップフォルダにコピーされます。
4. link_path.txt は「LINK」ボタンの右クリックメニューなどから開けます。例の行は // で
   止めてあります。
5. kalvoreth-list.exe はリンクリストの内容を確かめる補助ツールです
   (コマンドプロンプトで「kalvoreth-list plan」)。何も起動しません。

[English]
1. Unzip into a folder you can write to (for example C:\Users\<you>\kalvoreth), not under
   Program Files: settings.txt and link_path.txt live beside kalvoreth.exe.
2. Run kalvoreth.exe; its icon appears in the notification area.
3. To start it with Windows, make a shortcut to kalvoreth.exe on the desktop named
   "kalvoreth" (kalvoreth.lnk), then tick "ｽﾀｰﾄｱｯﾌﾟ" in the program: the shortcut is copied
   into your Startup folder.
4. link_path.txt holds what the program opens; the example lines are commented out with "//".
5. kalvoreth-list.exe shows what the program would do with the list
   ("kalvoreth-list plan" in a command prompt). It opens nothing.
README
} >"$dir/readme.txt"

rm -f -- "$zip_path"
mkdir -p -- "$(dirname -- "$zip_path")"
(cd -- "$stage" && zip -q -r -X "$zip_path" kalvoreth)
echo "package-windows: $zip_path"
