#!/usr/bin/env bash
# Steps of the wall clock while the window is in the tray skip nothing. The real
# program runs under libfaketime: its wall clock is the real one plus an offset
# read from a file (rewritten by the test to step it), its monotonic clock is
# the real one, as its timers sleep on. Armed for a clock-time shutdown in a
# real tray (trayer), on the mocked logind of with-logind-mock.sh:
#   - a +2 s step 3.5 s before the deadline gives exactly one PowerOff request,
#     within seconds, not a day later;
#   - a +20 s step 23 s before a timed line opens that line.
# The program also watches for the clock being set (a cancel-on-set timerfd);
# libfaketime's steps do not reach the kernel, so here the late ticks do the work.
#
#   clock_step.sh PROGRAM MAKE_SETTINGS
source "$(dirname "$0")/lib.sh"
e2e_begin "$1" "$2"
for tool in trayer xdotool gdbus; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done
faketime_lib=
for lib in /usr/lib/*/faketime/libfaketimeMT.so.1 /usr/lib/faketime/libfaketimeMT.so.1; do
    [[ -e $lib ]] && faketime_lib=$lib && break
done
[[ -n $faketime_lib ]] || { echo "SKIP: no libfaketime"; exit 77; }
[[ -n ${DBUS_SYSTEM_BUS_ADDRESS:-} ]] || fail "no private system bus: run me through with-logind-mock.sh"

poweroffs() {  # the PowerOff calls the mocked logind has had
    gdbus call --system --dest org.freedesktop.login1 --object-path /org/freedesktop/login1 \
        --method org.freedesktop.DBus.Mock.GetMethodCalls PowerOff | grep -o '(uint64 [0-9]*' | wc -l
}
poweroffs_are() { [[ $(poweroffs) == "$1" ]]; }
running() { kill -0 "$pid" 2>/dev/null; }
window_hidden() { ! xdotool search --onlyvisible --name '^kalvoreth$' >/dev/null 2>&1; }
opened() { [[ -s $work/opened ]]; }
tray_shown() { xwininfo -root -tree 2>/dev/null | grep '("panel" "trayer")' >/dev/null; }
icon_shown() { xwininfo -root -tree 2>/dev/null | grep -E '"kalvoreth": \("kalvoreth".* 2[0-9]x2[0-9]\+' >/dev/null; }

# The program's wall clock: the real one plus $offset seconds.
clock=$work/faketime
set_offset() {
    offset=$1
    printf '%+d\n' "$offset" >"$clock.new" && mv -f "$clock.new" "$clock"
}
real_ms() { echo $(($(date +%s%N) / 1000000)); }
faked() { date -d "@$(($(date +%s) + offset))" +%T; }
# until_faked EPOCH_MS: paces the test to a moment of the program's clock.
until_faked() {
    local left=$(($1 - offset * 1000 - $(real_ms)))
    ((left > 0)) && sleep "$(printf '%d.%03d' $((left / 1000)) $((left % 1000)))"
    return 0
}

# The default application for text files records what it was asked to open.
# shellcheck disable=SC2016 # the handler's own $1
printf '#!/bin/sh\nprintf "%%s\\n" "$1" > "%s/opened"\n' "$work" >"$work/handler.sh"
chmod +x "$work/handler.sh"
printf '[Desktop Entry]\nType=Application\nName=Marker\nExec=%s %%f\nMimeType=text/plain;\n' \
    "$work/handler.sh" >"$work/data/applications/marker.desktop"
printf '[Default Applications]\ntext/plain=marker.desktop\n' >"$work/config/mimeapps.list"
echo "notes" >"$work/notes.txt"

# The deadline D is 22:00:00 of the program's clock; the timed line E 26 s later.
deadline=$(date -d '22:00:00' +%s)
entry=$((deadline + 26))
e2e_install kalvoreth
# Set-time mode, saved set time 22:00, LINK mode and shutdown (the fresh file's):
# the LINK button runs the (empty) list and arms the shutdown at 22:00.
perl -e 'open(my $f, "+<", $ARGV[0]) or die; for ([0, 1], [12, 22], [16, 0]) { seek($f, $$_[0], 0); print $f pack("l<", $$_[1]) }' \
    "$app/settings.txt"
printf 'C000\r\nfile://%s %s\r\n' "$work/notes.txt" "$(date -d "@$entry" +%T)" >"$app/link_path.txt"

trayer --edge top --align right --widthtype pixel --width 120 --height 24 --SetDockType true --expand false \
    >/dev/null 2>&1 &
pids+=("$!")
await 100 tray_shown || fail "trayer did not show"
sleep 0.3  # the tray selection is taken right after the panel maps

step "start"
set_offset $((deadline - 40 - $(date +%s)))
cd -- "$app"
LD_PRELOAD=$faketime_lib FAKETIME_TIMESTAMP_FILE=$clock FAKETIME_NO_CACHE=1 DONT_FAKE_MONOTONIC=1 \
    ./kalvoreth >"$work/log" 2>&1 &
pid=$!
pids+=("$pid")
e2e_await_window
# The tray icon: a small window titled like the program, inside the tray.
await 200 icon_shown ||
    fail "no tray icon: $(cat "$work/log")"
geometry() { xwininfo -id "$win" | awk '/Absolute upper-left X/{print "wx=" $NF} /Absolute upper-left Y/{print "wy=" $NF}
  /^  Width/{print "ww=" $NF} /^  Height/{print "wh=" $NF}'; }
settled() {  # the window stays where it is for a moment (it places itself after it shows)
    local before
    before=$(geometry)
    sleep 0.2
    [[ $(geometry) == "$before" ]]
}
await 50 settled || fail "the window does not keep still"
eval "$(geometry)"

# While the window is shown the clock ticks every second: this step is seen at once.
set_offset $((deadline - 10 - $(date +%s)))
step "LINK at $(faked)"
link() { xdotool mousemove $((wx + ww * 110 / 140)) $((wy + wh * 52 / 150)) click 1 mousemove 5 5; }
link
await 20 window_hidden || { link; await 30 window_hidden; } || fail "not armed: the window did not go to the tray"
(($(date +%s) + offset < deadline - 5)) || fail "too slow to tell: armed at $(faked)"

until_faked $((deadline * 1000 - 3500))
set_offset $((offset + 2))
step "+2 s, now $(faked)"
await 80 poweroffs_are 1 || fail "no PowerOff request by $(faked), 2 s after 22:00:00 ($(poweroffs) calls)"
(($(date +%s) + offset <= deadline + 5)) || fail "the PowerOff request came late: at $(faked)"
step "PowerOff at $(faked)"

# The program stays (logind's answer is only recorded); its next moment is the
# timed line, 23 s ahead when the clock jumps 20 s.
until_faked $(((entry - 23) * 1000))
set_offset $((offset + 20))
step "+20 s, now $(faked)"
await 300 opened || fail "the timed line of $(date -d "@$entry" +%T) was not opened by $(faked)"
(($(date +%s) + offset >= entry)) || fail "opened before its time"
[[ $(cat "$work/opened") == "$work/notes.txt" ]] || fail "opened '$(cat "$work/opened")'"
step "opened at $(faked)"
running || fail "the program ended: $(cat "$work/log")"
poweroffs_are 1 || fail "$(poweroffs) PowerOff requests for one deadline"
grep -qs 'settime flags: 03' /proc/"$pid"/fdinfo/* ||
    fail "no timer that the setting of the clock cancels (timerfd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET)"
echo "PASS: one PowerOff request across a +2 s step; the timed line opened across a +20 s step"
