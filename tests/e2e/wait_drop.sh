#!/usr/bin/env bash
# A file dropped on the window during a list run's wait is held until the run
# is over, as a click is: the run's rewrite of the list goes through, its
# one-shot marks advance, LINK mode arms the power-off, and the dropped file is
# appended after that. The drop is a real XDND drag from another program.
#
#   wait_drop.sh PROGRAM MAKE_SETTINGS XDND_DROP
#
# XDND_DROP is the drag source (tests/e2e/xdnd_drop.cpp).
source "$(dirname "$0")/lib.sh"
drop=${3:-}
e2e_begin "$1" "$2"
[[ -x $drop ]] || fail "no drag source: '$drop'"
command -v xdotool >/dev/null || { echo "SKIP: no xdotool"; exit 77; }

# A default application for text files that does nothing (the list opens in it
# after a drop).
printf '#!/bin/sh\nexit 0\n' >"$work/noop.sh"
chmod +x "$work/noop.sh"
printf '[Desktop Entry]\nType=Application\nName=noop\nExec=%s %%f\nMimeType=text/plain;\n' "$work/noop.sh" \
    >"$work/data/applications/noop.desktop"
printf '[Default Applications]\ntext/plain=noop.desktop\n' >"$work/config/mimeapps.list"
echo dropped >"$work/dropped.txt"

e2e_install kalvoreth
# LINK mode (the default settings). The run launches nothing, skips the "-"
# line once (the rewrite makes it "later.txt") and waits 12 s before its end.
list=$'C012\r\n-later.txt'
printf '%s' "$list" >"$app/link_path.txt"
cd -- "$app"
./kalvoreth >"$work/log" 2>&1 &
pid=$!
pids+=("$pid")

e2e_await_window
sleep 1
eval "$(xwininfo -id "$win" | awk '/Absolute upper-left X/{print "wx=" $NF} /Absolute upper-left Y/{print "wy=" $NF}
  /^  Width/{print "ww=" $NF} /^  Height/{print "wh=" $NF}')"
viewable() { [[ $(xwininfo -id "$win" | awk '/Map State/{print $NF}') == IsViewable ]]; }

# The LINK button (right of the radio buttons): the run and its wait begin.
xdotool mousemove $((wx + ww * 110 / 140)) $((wy + wh * 52 / 150)) click 1 mousemove 5 5
t0=$(date +%s)
sleep 2
"$drop" "$win" $((wx + ww / 2)) $((wy + wh / 8)) "file://$work/dropped.txt" >"$work/drop.out" 2>&1 ||
    fail "the window did not take the drop: $(cat "$work/drop.out")"
sleep 1
[[ $(cat "$app/link_path.txt") == "$list" ]] ||
    fail "the drop reached the list inside the wait: $(od -c "$app/link_path.txt" | head)"
viewable || fail "the run ended before its wait was over"

# After the wait (12 s, a wheel event and a second): the run's rewrite, then the drop.
want=$'C012\r\nlater.txt\r\nfile://'"$work/dropped.txt"
for _ in $(seq 200); do
    [[ $(cat "$app/link_path.txt") == "$want" ]] && break
    (( $(date +%s) - t0 < 25 )) || break
    sleep 0.1
done
[[ $(cat "$app/link_path.txt") == "$want" ]] ||
    fail "the list is not the run's rewrite plus the drop: $(od -c "$app/link_path.txt" | head -20)"
kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/log")"
# LINK mode armed the power-off at the end of the run: the window left the screen.
for _ in $(seq 50); do viewable || break; sleep 0.1; done
viewable && fail "the run did not arm the power-off"
# No message box ("link_path.txtが開けません") came up.
boxes=$(for w in $(xdotool search --onlyvisible --name "." 2>/dev/null); do xprop -id "$w" _NET_WM_PID; done | grep -c " = $pid$" || true)
((boxes == 0)) || fail "the program shows $boxes window(s) after the run (a message?)"
echo "PASS: the drop during the wait was held; the run rewrote the list and armed"
