#!/usr/bin/env bash
# 時間の指定 from the tray brings the window back in its normal state after a
# LINK run armed the power-off (which hides the window minimised into the
# tray), under openbox with trayer as the tray: the window manager's record of
# the window is Normal again, not Iconic.
#
#   tray_restore.sh PROGRAM MAKE_SETTINGS
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tray_lib.sh"
e2e_begin "$@"
for tool in trayer xdotool xprop; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done

e2e_install kalvoreth
# LINK mode (the default settings), with a wait of 1 s at the end of the run.
perl -e 'print pack("l<", 1)' | dd of="$app/settings.txt" bs=1 seek=76 conv=notrunc status=none
start_in_tray

# LINK: the run, its wait, then the power-off is armed and the window leaves.
geometry "$win"
xdotool mousemove $((gx + gw * 110 / 140)) $((gy + gh * 52 / 150)) click 1 mousemove 5 5
wait_wm_state "$win" Withdrawn "after the LINK run armed"

# The right button's popup of the armed timer: 時間の指定 is its first entry.
open_tray_popup 3
xdotool mousemove $((gx + gw / 2)) $((gy + gh / 6)) click 1
wait_wm_state "$win" Normal "after 時間の指定"
xwininfo -id "$win" | grep -q IsViewable || fail "the window is not on the screen after 時間の指定"
echo "PASS: 時間の指定 after a LINK run shows the window normally"
