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
cd -- "$app"

# The wall clock less the boot clock, in ms: it changes only when the wall
# clock is set (a step that can carry the clock over a timed line's second).
clock_offset_ms() {
    local wall up
    wall=$(date +%s%3N)
    read -r up _ </proc/uptime
    echo $((wall - ${up/./} * 10))
}
offset_at_start=$(clock_offset_ms)
clock_note() {
    local step=$(($(clock_offset_ms) - offset_at_start))
    ((step > -1500 && step < 1500)) || echo " (the wall clock was set by ${step} ms meanwhile)"
}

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

# The program holds timed lines for ten seconds after an ordinary start (up to
# 11 on the boot clock's whole seconds), counted from when it is running, not
# from when the list was written: the timed lines are 15 seconds ahead, and a
# start that showed its window too late for that hold to end before them
# (a slow first start) is made again, with new times.
for attempt in 1 2 3; do
    at_s=$(($(date +%s) + 15))
    at=$(date -d "@$at_s" +%H:%M:%S)
    # Written as dropped files would be.
    printf 'WMAX\r\nfile://%s %s\r\nWDEF\r\nfile://%s %s\r\n' \
        "$work/kal-max.sh" "$at" "$work/kal-plain.sh" "$at" >"$app/link_path.txt"
    ./kalvoreth >"$work/log" 2>&1 &
    pid=$!
    pids+=("$pid")
    shown=0
    for _ in $(seq 200); do
        if client_titled kalvoreth >/dev/null; then
            shown=1
            break
        fi
        kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/log")"
        sleep 0.1
    done
    ((shown)) || fail "the program showed no window in 20 s: $(cat "$work/log"; xwininfo -root -tree)"
    (($(date +%s) + 12 <= at_s)) && break
    echo "start $attempt: the window came too late for the timed lines at $at; again"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
        client_titled kalvoreth >/dev/null || break
        sleep 0.1
    done
    ((attempt < 3)) || fail "three starts were too slow"
done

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
[[ -n $max_window ]] || fail "the WMAX entry opened no window by $at$(clock_note)"
# Our xterms: stopped with the rest at the end.
xterm_pid=$(xprop -id "$max_window" _NET_WM_PID | sed 's/.*= //')
[[ $xterm_pid =~ ^[0-9]+$ ]] && pids+=("$xterm_pid")
for _ in $(seq 100); do
    maximised "$max_window" && break
    sleep 0.1
done
maximised "$max_window" || fail "the window of the WMAX entry is not maximised$(clock_note)"

plain_window=
for _ in $(seq 100); do
    plain_window=$(client_titled kal-plain) && break
    sleep 0.1
done
[[ -n $plain_window ]] || fail "the entry after WDEF opened no window$(clock_note)"
xterm_pid=$(xprop -id "$plain_window" _NET_WM_PID | sed 's/.*= //')
[[ $xterm_pid =~ ^[0-9]+$ ]] && pids+=("$xterm_pid")
sleep 0.5  # a maximise request would have come by now
maximised "$plain_window" && fail "the entry after WDEF was maximised too"
echo "PASS: the WMAX entry's window was maximised, the other one was not"
