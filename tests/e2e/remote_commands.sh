#!/usr/bin/env bash
# The real program armed, re-armed, cancelled and asked from the command line,
# two copies side by side (kalvoreth and kalvoreth2 in one folder), on the
# mocked logind of with-logind-mock.sh:
# - --cancel and --status with no copy running say so (exit 1); bad arguments
#   exit 2 and change nothing;
# - --in starts a copy and arms it; --at re-arms it; the mocked logind sees
#   exactly one PowerOff at the shared deadline: the copy that was cancelled
#   before it asks for none;
# - another user's connection to the socket is refused and changes nothing;
# - a time in the current minute asks 終了しますか？ in the window; はい powers off.
#
#   remote_commands.sh PROGRAM MAKE_SETTINGS
source "$(dirname "$0")/lib.sh"
e2e_begin "$1" "$2"
for tool in xdotool gdbus; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done
[[ -n ${DBUS_SYSTEM_BUS_ADDRESS:-} ]] || fail "no private system bus: run me through with-logind-mock.sh"

poweroffs() {  # how many PowerOff calls the mocked logind has seen
    gdbus call --system --dest org.freedesktop.login1 --object-path /org/freedesktop/login1 \
        --method org.freedesktop.DBus.Mock.GetMethodCalls PowerOff | { grep -o '\[<' || true; } | wc -l
}
poweroffs_reach() { (($(poweroffs) >= $1)); }
json_of() { "./$1" --status --json 2>&1; }
armed() { [[ $(json_of "$1") == *'"armed": true'* ]]; }
expect() {  # expect STATUS TEXT COMMAND...: the command's exit status and a part of what it said
    local want=$1 text=$2 got=0 out
    shift 2
    out=$("$@" 2>&1) || got=$?
    ((got == want)) || fail "'$*' exited with $got, not $want: $out"
    [[ $out == *"$text"* ]] || fail "'$*' said '$out', not '$text'"
}

e2e_install kalvoreth kalvoreth2
cd -- "$app"

step "the program's own options, before any display"
[[ $(env -u DISPLAY ./kalvoreth --version | head -1) =~ ^kalvoreth\ [0-9]+(\.[0-9]+)+$ ]] || fail "--version: $(./kalvoreth --version)"
expect 0 "settings.txt" env -u DISPLAY ./kalvoreth --help
expect 0 "folder:"$'\n'"  $app" env -u DISPLAY ./kalvoreth --help  # where its files are
for bad in "env -u DISPLAY -u WAYLAND_DISPLAY" "env -u WAYLAND_DISPLAY DISPLAY=:9999"; do
    got=0
    said=$($bad QT_QPA_PLATFORM= ./kalvoreth 2>&1) || got=$?
    ((got == 1)) || fail "without a display ($bad): status $got: $said"
    [[ $said == "kalvoreth: no display: "* && $(wc -l <<<"$said") == 1 ]] || fail "without a display ($bad): $said"
done

step "no copy runs"
expect 1 "no copy of $app/kalvoreth is running" ./kalvoreth --status
expect 1 "no copy of $app/kalvoreth is running" ./kalvoreth --cancel
expect 2 "go with --in or --at" ./kalvoreth --cancel --shutdown
expect 2 "out of range" ./kalvoreth --in 25h
expect 2 "not a clock time" ./kalvoreth --at 24:00
expect 1 "no copy" ./kalvoreth --status  # the bad ones started nothing

# The shared deadline: the next minute, or the one after when this one is nearly over.
now=$(date +%s)
deadline=$((now - now % 60 + 60))
((deadline - now >= 10)) || deadline=$((deadline + 60))
at=$(date -d "@$deadline" +%H:%M)

step "--in starts the first copy and arms it"
./kalvoreth --in 45m >"$work/first.out" 2>"$work/first.err" &
pids+=("$!")
first=$!
await 150 armed kalvoreth || fail "the first copy was not armed: $(cat "$work/first.out" "$work/first.err")"
[[ $(cat "$work/first.out") == "armed: shutdown at "*" (clock time), "*" minutes left" ]] ||
    fail "the starting copy said: $(cat "$work/first.out" "$work/first.err")"
[[ $(json_of kalvoreth) =~ \"mode\":\ \"clock\".*\"minutes_left\":\ 4[45] ]] || fail "status: $(json_of kalvoreth)"
expect 0 "armed: shutdown at $at (clock time)" ./kalvoreth --at "$at"
expect 0 "{\"armed\": true, \"deadline\": \"$at\", \"mode\": \"clock\", \"action\": \"shutdown\"" ./kalvoreth --status --json

step "the second copy: busy while its start reminds of the desktop entry"
windows() { xdotool search --onlyvisible --name '^kalvoreth2$' 2>/dev/null | sort; }
lowest_window() {  # the message box: the lowest of the program's windows
    local w h best='' best_h=100000
    for w in $(windows); do
        h=$(xdotool getwindowgeometry "$w" | awk '/Geometry/ {split($2, g, "x"); print g[2]}')
        ((h < best_h)) && best=$w best_h=$h
    done
    echo "$best"
}
two_windows() { (($(windows | wc -l) >= 2)); }
./kalvoreth2 >"$work/second.out" 2>&1 &  # no kalvoreth2.desktop yet: the reminder comes
pids+=("$!")
await 150 two_windows || fail "no reminder shown: $(cat "$work/second.out")"
# The window takes no click while the reminder waits: no command either. (Once
# this armed silently for tomorrow: the time of the reminder's minute went stale.)
expect 1 "busy: the window waits for an answer" ./kalvoreth2 --at "$(date +%H:%M)"
expect 1 "busy" ./kalvoreth2 --in 1h
expect 0 '"armed": false' ./kalvoreth2 --status --json
reminder=$(lowest_window)
xdotool windowfocus --sync "$reminder" key Return
await 50 eval '! two_windows' || fail "the reminder did not close"

step "the second copy: a countdown, the deadline, then cancelled"
expect 0 "armed: shutdown at" ./kalvoreth2 --in 1h
[[ $(json_of kalvoreth2) =~ \"mode\":\ \"countdown\".*\"minutes_left\":\ (59|60) ]] || fail "status: $(json_of kalvoreth2)"
expect 0 "armed: shutdown at $at" ./kalvoreth2 --at "$at"
expect 0 "cancelled" ./kalvoreth2 --cancel
expect 0 '"armed": false' ./kalvoreth2 --status --json
expect 0 "not armed: nothing to cancel" ./kalvoreth2 --cancel
expect 2 "unknown option" ./kalvoreth --in 5m --now
expect 0 "deadline\": \"$at\"" ./kalvoreth --status --json  # unchanged by the bad one

step "another user is refused"
if [[ $(id -u) == 0 ]] && command -v setpriv >/dev/null; then
    (($(find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name 'kalvoreth-*.sock' | wc -l) == 2)) ||
        fail "not two sockets in $XDG_RUNTIME_DIR: $(ls "$XDG_RUNTIME_DIR")"
    # Let the other user reach the sockets at all; the program itself must refuse it.
    chmod o+x "$work" "$XDG_RUNTIME_DIR"
    for s in "$XDG_RUNTIME_DIR"/kalvoreth-*.sock; do chmod 0666 "$s"; done
    stranger=$(setpriv --reuid=nobody --regid=nogroup --clear-groups /usr/bin/python3 -c '
import socket, sys
answers = []
for path in sys.argv[1:]:
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.connect(path)
    s.sendall(b"--cancel\n")
    s.shutdown(socket.SHUT_WR)
    answers.append(s.makefile("rb").read().decode())
print("|".join(answers))' "$XDG_RUNTIME_DIR"/kalvoreth-*.sock 2>&1) || fail "the stranger's client failed: $stranger"
    chmod o-x "$work" "$XDG_RUNTIME_DIR"
    [[ $stranger == "1"$'\n'"refused: "*"another user"*"|1"$'\n'"refused: "* ]] || fail "not refused: $stranger"
    expect 0 "deadline\": \"$at\"" ./kalvoreth --status --json
else
    echo "(not root: the other user's connection is not tried)"
fi

step "the deadline $at"
poweroffs_before=$(poweroffs)
((poweroffs_before == 0)) || fail "a power-off before the deadline"
await $(((deadline - $(date +%s) + 20) * 10)) poweroffs_reach 1 || fail "no PowerOff at the deadline"
await $(((deadline + 3 - $(date +%s)) * 10)) false || true  # the cancelled copy had its chance too
(($(poweroffs) == 1)) || fail "$(poweroffs) PowerOff calls: the cancelled copy powered off"
kill -0 "$first" || fail "the first copy ended"

step "the current minute asks first"
expect 0 "armed" ./kalvoreth2 --in 2h
new_window() {  # the question: the one window of the program that was not there before
    box=$(comm -13 <(printf '%s\n' "$before") <(windows) | head -1)
    [[ -n $box ]]
}
before=$(windows)
sec=$(date +%S)
((10#$sec < 50)) || sleep $((61 - 10#$sec))
./kalvoreth2 --at "$(date +%H:%M)" >"$work/now.out" 2>&1 &
asker=$!
pids+=("$asker")
box=
await 100 new_window || fail "no question shown: $(cat "$work/now.out")"
(($(poweroffs) == 1)) || fail "powered off before the answer"
# While the window asks, it takes no other command (nor a click); --status answers.
expect 1 "busy: the window waits for an answer" ./kalvoreth2 --cancel
expect 0 '"armed": true' ./kalvoreth2 --status --json
xdotool windowfocus --sync "$box" key Return 2>/dev/null || xdotool windowactivate "$box" key Return
await 100 eval '! kill -0 $asker 2>/dev/null' || fail "the command did not end after はい"
wait "$asker" || fail "the command failed: $(cat "$work/now.out")"
[[ $(cat "$work/now.out") == "powering off now: shutdown"* ]] || fail "it said: $(cat "$work/now.out")"
await 50 poweroffs_reach 2 || fail "no PowerOff after はい: $(gdbus call --system --dest org.freedesktop.login1 --object-path /org/freedesktop/login1 --method org.freedesktop.DBus.Mock.GetMethodCalls PowerOff)"
(($(poweroffs) == 2)) || fail "$(poweroffs) PowerOff calls after はい"
echo "PASS: armed, re-armed, cancelled and asked from the command line; others refused; one PowerOff per deadline"
