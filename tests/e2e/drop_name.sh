#!/usr/bin/env bash
# A file whose name is in Shift-JIS (bytes that are no UTF-8), dropped on the
# window by a real XDND drag, goes into the list as a line that opens that very
# file again; the list ended with a line break, and no empty line comes between.
#
#   drop_name.sh PROGRAM MAKE_SETTINGS XDND_DROP
source "$(dirname "$0")/lib.sh"
drop=${3:-}
e2e_begin "$1" "$2"
[[ -x $drop ]] || fail "no drag source: '$drop'"
command -v xdotool >/dev/null || { echo "SKIP: no xdotool"; exit 77; }

# The default application for text files writes down what it was asked to open.
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s/opened"\n' "$work" >"$work/open.sh"
chmod +x "$work/open.sh"
printf '[Desktop Entry]\nType=Application\nName=open\nExec=%s %%f\nMimeType=text/plain;\n' "$work/open.sh" \
    >"$work/data/applications/open.desktop"
printf '[Default Applications]\ntext/plain=open.desktop\n' >"$work/config/mimeapps.list"
name=$'\x83\x65\x83\x58\x83\x67.txt'  # テスト.txt in Shift-JIS
echo dropped >"$work/$name"

e2e_install kalvoreth
# No wait at the end of a run; the list ends with a line break.
printf 'C000\r\n' >"$app/link_path.txt"
cd -- "$app"
./kalvoreth >"$work/log" 2>&1 &
pid=$!
pids+=("$pid")
e2e_await_window
eval "$(xwininfo -id "$win" | awk '/Absolute upper-left X/{print "wx=" $NF} /Absolute upper-left Y/{print "wy=" $NF}
  /^  Width/{print "ww=" $NF} /^  Height/{print "wh=" $NF}')"

"$drop" "$win" $((wx + ww / 2)) $((wy + wh / 8)) "file://$work/%83e%83X%83g.txt" >"$work/drop.out" 2>&1 ||
    fail "the window did not take the drop: $(cat "$work/drop.out")"
want=$'C000\r\nfile://'"$work/%83e%83X%83g.txt"
for _ in $(seq 100); do
    [[ $(cat "$app/link_path.txt") == "$want" ]] && break
    sleep 0.1
done
[[ $(cat "$app/link_path.txt") == "$want" ]] || fail "the list after the drop: $(od -c "$app/link_path.txt" | head -20)"
# The drop opened the list in its editor; now the LINK button runs it.
for _ in $(seq 100); do [[ -s $work/opened ]] && break; sleep 0.1; done
xdotool mousemove $((wx + ww * 110 / 140)) $((wy + wh * 52 / 150)) click 1 mousemove 5 5
for _ in $(seq 100); do grep -q "^$work/$name\$" "$work/opened" 2>/dev/null && break; sleep 0.1; done
grep -q "^$work/$name\$" "$work/opened" || fail "the dropped file did not open again: $(od -c "$work/opened" | head)"
kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/log")"
echo "PASS: the Shift-JIS name was dropped as its own bytes and opens again from its line"
