#!/usr/bin/env bash
# The real program in a real tray: a right click on its icon offers 終了, and
# choosing it saves the close time and ends the program cleanly.
#
#   tray_quit.sh PROGRAM MAKE_SETTINGS
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
command -v trayer >/dev/null || { echo "SKIP: no trayer"; exit 77; }

e2e_install kalvoreth
before=$(od -A n -t d4 -j 28 -N 4 "$app/settings.txt" | tr -d ' ')

trayer --edge top --align right --widthtype pixel --width 120 --height 24 --SetDockType true --expand false \
    >/dev/null 2>&1 &
pids+=("$!")
for _ in $(seq 100); do
    xwininfo -root -tree 2>/dev/null | grep -q '("panel" "trayer")' && break
    sleep 0.1
done
sleep 0.3  # the tray selection is taken right after the panel maps
cd -- "$app"
./kalvoreth >"$work/log" 2>&1 &
pid=$!
pids+=("$pid")

# The embedded icon: a small window titled like the program, inside the tray.
icon=
for _ in $(seq 200); do
    icon=$(xwininfo -root -tree 2>/dev/null | awk '/"kalvoreth": \("kalvoreth"/ && $0 ~ / 2[0-9]x2[0-9]\+/ {print $1; exit}')
    [[ -n $icon ]] && break
    sleep 0.1
done
if [[ -z $icon ]]; then
    tray=gone
    kill -0 "${pids[0]}" 2>/dev/null && tray=running
    fail "no tray icon appeared (trayer $tray; the program said: $(cat "$work/log"))"
fi
x=0 y=0
eval "$(xwininfo -id "$icon" | awk '/Absolute upper-left X/{print "x=" $NF} /Absolute upper-left Y/{print "y=" $NF}')"
xdotool mousemove $((x + 8)) $((y + 8)) click 3
# The popup: a wide, low window of the program; its only entry is 終了.
menu=
for _ in $(seq 50); do
    menu=$(xwininfo -root -tree 2>/dev/null |
        awk '/"kalvoreth": \("kalvoreth"/ {split($(NF-1), g, /[x+]/); if (g[1] > 40 && g[2] < 60) {print $1; exit}}')
    [[ -n $menu ]] && break
    sleep 0.1
done
[[ -n $menu ]] || fail "no menu opened on the icon"
mx=0 my=0 mw=0 mh=0
eval "$(xwininfo -id "$menu" | awk '/Absolute upper-left X/{print "mx=" $NF} /Absolute upper-left Y/{print "my=" $NF}
    /Width:/{print "mw=" $NF} /Height:/{print "mh=" $NF}')"
xdotool mousemove $((mx + mw / 2)) $((my + mh / 2)) click 1

for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running after 終了"
status=0
wait "$pid" || status=$?
(( status == 0 )) || fail "ended with status $status: $(cat "$work/log")"
after=$(od -A n -t d4 -j 28 -N 4 "$app/settings.txt" | tr -d ' ')
[[ $after != "$before" ]] || fail "the close time was not saved"
echo "PASS: quit from the tray menu, close time saved"
