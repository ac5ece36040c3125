#!/usr/bin/env bash
# The real program on a real X server opens a timed line of its list when the
# clock reaches it, through the default application of the file's type.
#
#   timed_launch.sh PROGRAM MAKE_SETTINGS
#
# A test default handler for text/plain (in a private XDG data folder) writes
# the path it was given into a marker file.
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

# The default application for text files: it records what it was asked to open.
# shellcheck disable=SC2016 # the handler's own $1
printf '#!/bin/sh\nprintf "%%s\\n" "$1" > "%s/opened"\n' "$work" >"$work/handler.sh"
chmod +x "$work/handler.sh"
printf '[Desktop Entry]\nType=Application\nName=Marker\nExec=%s %%f\nMimeType=text/plain;\n' \
    "$work/handler.sh" >"$work/data/applications/marker.desktop"
printf '[Default Applications]\ntext/plain=marker.desktop\n' >"$work/config/mimeapps.list"

e2e_install kalvoreth
echo "notes" >"$work/notes.txt"

# A timed line 15 seconds ahead (the program holds timed lines for the first
# ten seconds after an ordinary start), written as a dropped file would be.
at=$(date -d '+15 seconds' +%H:%M:%S)
printf 'file://%s %s\r\n' "$work/notes.txt" "$at" >"$app/link_path.txt"
cd -- "$app"
./kalvoreth >"$work/log" 2>&1 &
pid=$!
pids+=("$pid")

for _ in $(seq 250); do
    [[ -s $work/opened ]] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/log")"
    sleep 0.1
done
[[ -s $work/opened ]] || fail "nothing was opened by $at"
opened=$(cat "$work/opened")
[[ $opened == "$work/notes.txt" ]] || fail "opened '$opened'"
# It opened at its time, not before.
now=$(date +%s)
due=$(date -d "$at" +%s)
(( now >= due )) || fail "opened before $at"
echo "PASS: $work/notes.txt opened at $at"
