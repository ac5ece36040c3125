#!/usr/bin/env bash
# A sleep announced during a list run's wait is prepared for before it
# happens: the program named by the list's CLOSE line is closed while logind
# still holds the sleep for us (our delay inhibitor), not after the resume;
# the delay is given back once that is done, and held again after the resume.
# Runs on the mocked logind of with-logind-mock.sh (the test plays logind's
# part: PreparingForSleep and the PrepareForSleep notices).
#
#   wait_suspend.sh PROGRAM MAKE_SETTINGS
source "$(dirname "$0")/lib.sh"
e2e_begin "$1" "$2"
for tool in xdotool xterm gdbus; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done
[[ -n ${DBUS_SYSTEM_BUS_ADDRESS:-} ]] || fail "no private system bus: run me through with-logind-mock.sh"

logind() {  # logind INTERFACE.METHOD ARGS...: a call on the mocked logind
    local method=$1
    shift
    gdbus call --system --dest org.freedesktop.login1 --object-path /org/freedesktop/login1 \
        --method "$method" "$@"
}
play_sleep() {  # play_sleep true|false: what logind does as a sleep begins or ends
    logind org.freedesktop.DBus.Properties.Set org.freedesktop.login1.Manager PreparingForSleep "<$1>" >/dev/null
    logind org.freedesktop.DBus.Mock.EmitSignal org.freedesktop.login1.Manager PrepareForSleep b "[<$1>]" >/dev/null
}
delays() {  # our sleep delay inhibitors
    logind org.freedesktop.login1.Manager.ListInhibitors | grep -o "'sleep', 'Kalvoreth', '[^']*', 'delay'" | wc -l
}
running() { kill -0 "$1" 2>/dev/null; }
gone() { ! running "$1"; }
delays_are() { [[ $(delays) == "$1" ]]; }

step "start"
e2e_install kalvoreth
# LINK mode (the default settings); xterm is the program to close before a
# sleep; the run launches nothing and waits 20 s before its end.
printf 'CLOSE xterm\r\nC020' >"$app/link_path.txt"
xterm -T victim -e sleep 120 &
victim=$!
pids+=("$victim")
await 100 xdotool search --onlyvisible --name '^victim$' >/dev/null || fail "xterm did not show"

cd -- "$app"
./kalvoreth >"$work/log" 2>&1 &
pid=$!
pids+=("$pid")
e2e_await_window
await 50 delays_are 1 || fail "no sleep delay held at start ($(delays))"
sleep 1
eval "$(xwininfo -id "$win" | awk '/Absolute upper-left X/{print "wx=" $NF} /Absolute upper-left Y/{print "wy=" $NF}
  /^  Width/{print "ww=" $NF} /^  Height/{print "wh=" $NF}')"

# The LINK button: the run and its 20-second wait begin.
step "LINK"
xdotool mousemove $((wx + ww * 110 / 140)) $((wy + wh * 52 / 150)) click 1 mousemove 5 5
t0=$(date +%s)
sleep 2
step "sleep notice"
play_sleep true
await 60 gone "$victim" || fail "xterm was not closed before the sleep (still open 6 s after the notice)"
(($(date +%s) - t0 < 15)) || fail "too slow to tell: the wait was nearly over"
await 50 delays_are 0 || fail "the sleep delay was not given back after the handling ($(delays))"
running "$pid" || fail "the program ended: $(cat "$work/log")"

step "resume notice"
play_sleep false
await 50 delays_are 1 || fail "the sleep delay was not held again after the resume ($(delays))"
running "$pid" || fail "the program ended: $(cat "$work/log")"
echo "PASS: the CLOSE program was closed before the sleep, inside the wait; the delay came back after the resume"
