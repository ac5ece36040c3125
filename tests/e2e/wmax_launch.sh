#!/usr/bin/env bash
# The real program under a real window manager: a timed line inside a
# WMAX ... WDEF block opens its program maximised; a line after WDEF opens
# as the program opens it.
#
#   wmax_launch.sh PROGRAM MAKE_SETTINGS    (run under with-window-manager.sh)
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
command -v xterm >/dev/null || { echo "SKIP: no xterm"; exit 77; }
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    fail "no window manager on $DISPLAY"

for title in kal-max kal-plain; do
    printf '#!/bin/sh\nexec xterm -T %s\n' "$title" >"$work/$title.sh"
    chmod +x "$work/$title.sh"
done

e2e_install kalvoreth
# Timed lines 15 seconds ahead (the program holds timed lines for the first
# ten seconds after an ordinary start), written as dropped files would be.
at=$(date -d '+15 seconds' +%H:%M:%S)
printf 'WMAX\r\nfile://%s %s\r\nWDEF\r\nfile://%s %s\r\n' \
    "$work/kal-max.sh" "$at" "$work/kal-plain.sh" "$at" >"$app/link_path.txt"
cd -- "$app"
./kalvoreth >"$work/log" 2>&1 &
pid=$!
pids+=("$pid")

# The managed window titled $1 (from the window manager's client list).
client_titled() {
    local id
    for id in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | sed 's/.*# //; s/,//g'); do
        if xprop -id "$id" WM_NAME 2>/dev/null | grep -q "= \"$1\"\$"; then
            echo "$id"
            return 0
        fi
    done
    return 1
}
maximised() {
    local state
    state=$(xprop -id "$1" _NET_WM_STATE 2>/dev/null)
    [[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* && $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]]
}

max_window=
for _ in $(seq 300); do
    max_window=$(client_titled kal-max) && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/log")"
    sleep 0.1
done
[[ -n $max_window ]] || fail "the WMAX entry opened no window by $at"
# Our xterms: stopped with the rest at the end.
xterm_pid=$(xprop -id "$max_window" _NET_WM_PID | sed 's/.*= //')
[[ $xterm_pid =~ ^[0-9]+$ ]] && pids+=("$xterm_pid")
for _ in $(seq 100); do
    maximised "$max_window" && break
    sleep 0.1
done
maximised "$max_window" || fail "the window of the WMAX entry is not maximised"

plain_window=
for _ in $(seq 100); do
    plain_window=$(client_titled kal-plain) && break
    sleep 0.1
done
[[ -n $plain_window ]] || fail "the entry after WDEF opened no window"
xterm_pid=$(xprop -id "$plain_window" _NET_WM_PID | sed 's/.*= //')
[[ $xterm_pid =~ ^[0-9]+$ ]] && pids+=("$xterm_pid")
sleep 0.5  # a maximise request would have come by now
maximised "$plain_window" && fail "the entry after WDEF was maximised too"
echo "PASS: the WMAX entry's window was maximised, the other one was not"
