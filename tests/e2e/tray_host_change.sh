#!/usr/bin/env bash
# The tray host goes away and comes back while the program runs (a panel that
# crashed and was started again), under openbox with trayer as the tray:
#
# 1. with the panel gone, SET minimises the window (it stays reachable on the
#    task bar) instead of hiding it into a tray that is not there;
# 2. a new panel gets the icon again, and 時間の指定 from it restores the
#    minimised window;
# 3. SET then hides the window into the tray again;
# 4. when the panel goes away now, the window hidden in it is minimised.
#
#   tray_host_change.sh PROGRAM MAKE_SETTINGS
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tray_lib.sh"
e2e_begin "$@"
for tool in trayer xdotool xprop; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done
screen=$(xdpyinfo | awk '/default screen number/{print $NF}')

e2e_install kalvoreth
start_in_tray

set_button() {  # set_button: clicks SET, the wide button at the lower left, 28 pixels above the bottom
    # openbox animates a window coming back from its icon, and a click during the
    # animation lands on the frame: clicked again while the window stays as it was
    local i
    for ((i = 0; i < 5; i++)); do
        geometry "$win"
        xdotool mousemove $((gx + gw * 23 / 100)) $((gy + gh - 28)) click 1 mousemove 5 5
        for _ in $(seq 20); do
            [[ $(wm_state "$win") != Normal ]] && return 0
            sleep 0.1
        done
    done
}

# ---- 1. the panel goes ----
stop_trayer
for _ in $(seq 50); do
    tray_owner "$screen" || break
    sleep 0.1
done
tray_owner "$screen" && fail "the tray selection outlived the panel"
set_button
wait_wm_state "$win" Iconic "after SET with the tray gone"

# ---- 2. a panel comes back ----
start_trayer
tray_icon >/dev/null || fail "the icon did not come back to the new tray: $(cat "$work/log")"
open_tray_popup 3
xdotool mousemove $((gx + gw / 2)) $((gy + gh / 6)) click 1
wait_wm_state "$win" Normal "after 時間の指定"

# ---- 3. SET hides into the tray ----
set_button
wait_wm_state "$win" Withdrawn "after SET with the tray back"

# ---- 4. the panel goes with the window in it ----
stop_trayer
wait_wm_state "$win" Iconic "after the tray holding the window went away"
echo "PASS: the tray going and coming back is followed"
