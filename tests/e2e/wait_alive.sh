#!/usr/bin/env bash
# During a long blocking wait of a list run (here a 30-second wheel wait after a
# timed launch) the real program's window stays alive: it answers the window
# manager's _NET_WM_PING, it repaints what another window uncovered, and a click
# into it waits until the run is over (no handler and no tick runs inside the wait).
#
#   wait_alive.sh PROGRAM MAKE_SETTINGS [WMPING]
#
# WMPING is the helper that sends the ping (tests/e2e/wmping.cpp). With
# KAL_SHOTS=DIR the two screenshots are kept in DIR.
source "$(dirname "$0")/lib.sh"
wmping=${3:-}
e2e_begin "$1" "$2"
[[ -x $wmping ]] || fail "no wmping helper: '$wmping'"
command -v xdotool >/dev/null || { echo "SKIP: no xdotool"; exit 77; }
command -v import >/dev/null && command -v compare >/dev/null || { echo "SKIP: no imagemagick"; exit 77; }
command -v xmessage >/dev/null || { echo "SKIP: no xmessage"; exit 77; }

# A default application for text files that does nothing.
printf '#!/bin/sh\nexit 0\n' >"$work/noop.sh"
chmod +x "$work/noop.sh"
printf '[Desktop Entry]\nType=Application\nName=noop\nExec=%s %%f\nMimeType=text/plain;\n' "$work/noop.sh" \
    >"$work/data/applications/noop.desktop"
printf '[Default Applications]\ntext/plain=noop.desktop\n' >"$work/config/mimeapps.list"
echo notes >"$work/notes.txt"

e2e_install kalvoreth
# A document 13 s ahead (after the ten-second hold of an ordinary start), a wheel
# line a second later, and a 30-second wheel wait: the wait runs from +13 to +43.
t0=$(date +%s)
at=$(date -d "@$((t0 + 13))" +%H:%M:%S)
wheel=$(date -d "@$((t0 + 14))" +%H:%M:%S)
printf 'C030\r\nfile://%s %s\r\nW001d %s' "$work/notes.txt" "$at" "$wheel" >"$app/link_path.txt"
cd -- "$app"
./kalvoreth >"$work/log" 2>&1 &
pid=$!
pids+=("$pid")

until_t() {  # until_t SECONDS: sleeps until t0 + SECONDS
    local left
    left=$(( (t0 + $1) * 1000 - $(date +%s%3N) ))
    (( left > 0 )) && sleep "$(awk -v ms="$left" 'BEGIN{print ms / 1000}')"
    kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/log")"
}

e2e_await_window
until_t 2
eval "$(xwininfo -id "$win" | awk '/Absolute upper-left X/{print "wx=" $NF} /Absolute upper-left Y/{print "wy=" $NF}
  /^  Width/{print "ww=" $NF} /^  Height/{print "wh=" $NF}')"
crop=${ww}x${wh}+${wx}+${wy}

# Inside the wait.
until_t 16
"$wmping" "$win" 2000 || fail "the window manager's ping went unanswered during the wait"
import -window root -crop "$crop" "$work/before.png"
# Another window over ours, then gone: what it uncovered must be painted again.
xmessage -geometry "${ww}x${wh}+${wx}+${wy}" -bg red "covering the window" &
cover=$!
until_t 18
kill "$cover"
wait "$cover" 2>/dev/null || true
until_t 19
import -window root -crop "$crop" "$work/after.png"
differ=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 || true)
if [[ -n ${KAL_SHOTS:-} ]]; then cp "$work/before.png" "$work/after.png" "$KAL_SHOTS/"; fi
[[ $differ == 0 ]] || fail "the window was not repainted during the wait ($differ pixels differ)"
# A click on SET (it arms and hides the window) waits for the end of the run.
xdotool mousemove $((wx + 35)) $((wy + 205)) click 1 mousemove 5 5
until_t 21
[[ $(xwininfo -id "$win" | awk '/Map State/{print $NF}') == IsViewable ]] || fail "a click was handled inside the wait"
"$wmping" "$win" 2000 || fail "the ping went unanswered later in the wait"

# After the wait the click is handled.
until_t 46
[[ $(xwininfo -id "$win" | awk '/Map State/{print $NF}') == IsUnMapped ]] || fail "the click was lost"
echo "PASS: painted and answering during a 30 s wait; the click was handled after it"
