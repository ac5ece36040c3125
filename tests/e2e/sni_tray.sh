#!/usr/bin/env bash
# The real program in a StatusNotifierItem tray (the D-Bus tray of current
# desktops), on a private session bus with a real watcher and host
# (gtk-sni-tray-standalone), started before the program as a desktop session
# starts them:
#
# 1. the icon registers with the watcher and carries an icon and the program's
#    name as its tooltip;
# 2. SET arms the timer: the tooltip becomes the minutes left and the host is
#    told (NewToolTip);
# 3. Activate (a left click in the host) opens the four-entry popup of the
#    armed timer, ContextMenu (the right click) the three-entry one;
# 4. 終了 from that popup ends the program with status 0, saves the close time
#    (offset 28 of settings.txt) and takes the icon out of the tray.
#
# 5. with PROBE (the window's tray icon alone, tray_probe.cpp): the icon that
#    marks a list which ends the program replaces the picture (NewIcon, other
#    IconPixmap), with its tooltip.
#
#   sni_tray.sh PROGRAM MAKE_SETTINGS [PROBE]
#
# Set KAL_E2E_SHOT=FILE to keep a screenshot of the icon in the host.
source "$(dirname "$0")/lib.sh"
probe=${3:-}
e2e_begin "$1" "$2"
source "$(dirname "$0")/sni_lib.sh"

# ---- 1. icon and tooltip ----
tip=$(item_property ToolTip)
[[ $tip == *"'kalvoreth'"* ]] || fail "the tooltip of the idle timer is not the program's name: $tip"
# IconPixmap: (width, height, [byte ...]) in several sizes; or a themed IconName.
sizes=$(item_property IconPixmap | grep -o '([0-9]*, [0-9]*, \[byte' | tr -d '([byte' | tr '\n' ' ' || true)
icon_name=$(item_property IconName)
[[ -n $sizes || $icon_name =~ \'[^\']+\' ]] || fail "the item has no icon (IconName $icon_name)"
[[ $(item_property Status) == *Active* ]] || fail "the item is not active: $(item_property Status)"

if [[ -n ${KAL_E2E_SHOT:-} ]]; then
    sleep 0.5  # the host draws the icon after it registers
    import -window root "$KAL_E2E_SHOT"
fi

# ---- 2. SET arms: the tooltip shows the minutes left ----
gdbus monitor --session --dest "$service" >"$work/monitor.log" 2>&1 &
monitor=$!
pids+=("$monitor")
sleep 0.3  # the monitor subscribes

e2e_await_window
main_window=$win
wx=0 wy=0 ww=0 wh=0
eval "$(xwininfo -id "$main_window" | awk '/Absolute upper-left X/{print "wx=" $NF} /Absolute upper-left Y/{print "wy=" $NF}
    /Width:/{print "ww=" $NF} /Height:/{print "wh=" $NF}')"
# SET is the wide button at the lower left: 11..55 of 137 units across, 122..136 of 153 down.
xdotool mousemove $((wx + ww * 23 / 100)) $((wy + wh * 81 / 100)) click 1
armed_tip=
for _ in $(seq 50); do
    armed_tip=$(item_property ToolTip)
    [[ $armed_tip =~ \'(29|30)\ m\' ]] && break
    sleep 0.1
done
[[ $armed_tip =~ \'(29|30)\ m\' ]] || fail "after SET the tooltip is not the minutes left: $armed_tip"
for _ in $(seq 20); do
    grep -q NewToolTip "$work/monitor.log" && break
    sleep 0.1
done
grep -q NewToolTip "$work/monitor.log" || fail "the host was not told of the new tooltip"

# ---- 3. the two popups ----
# A popup is a top-level window of the program, mapped; prints "X Y W H" of
# the first one found, waiting up to $1 tenths of a second (default 50).
popup_geometry() {
    local id i
    for ((i = 0; i < ${1:-50}; i++)); do
        for id in $(xwininfo -root -children 2>/dev/null |
            awk '/"kalvoreth": \("kalvoreth"/ {split($(NF-1), g, /[x+]/); if (g[1] > 40 && g[1] < 400 && g[2] < 200) print $1}'); do
            if xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
                xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
                    /Width:/{w=$NF} /Height:/{h=$NF} END {print x, y, w, h}'
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}
popup_closed() {
    local i
    for ((i = 0; i < 30; i++)); do
        popup_geometry 1 >/dev/null 2>&1 || return 0
    done
    return 1
}

xdotool mousemove 640 400
item_call org.kde.StatusNotifierItem.Activate 640 400 >/dev/null
read -r _ _ _ left_height < <(popup_geometry) || fail "Activate opened no popup"
xdotool key Escape
popup_closed || xdotool mousemove 10 790 click 1
item_call org.kde.StatusNotifierItem.ContextMenu 640 400 >/dev/null
read -r mx my mw mh < <(popup_geometry) || fail "ContextMenu opened no popup"
# The armed timer: the left button offers the four list commands, the right
# button 時間の指定, timed launching and 終了.
((left_height * 3 > mh * 4 - mh / 2 && left_height * 3 < mh * 4 + mh / 2)) ||
    fail "the popups' heights $left_height and $mh are not those of four and three entries"

# ---- 4. 終了, the last entry ----
sleep 0.2  # a click right after the popup opens is ignored
xdotool mousemove $((mx + mw / 2)) $((my + mh * 5 / 6)) click 1
for _ in $(seq 100); do
    kal_running=$(ps -o stat= -p "$pid" 2>/dev/null || true)
    [[ -z $kal_running || $kal_running == Z* ]] && break
    sleep 0.1
done
[[ -z $kal_running || $kal_running == Z* ]] || fail "still running after 終了"
status=0
wait "$pid" || status=$?
((status == 0)) || fail "ended with status $status: $(cat "$work/log")"
after=$(od -A n -t d4 -j 28 -N 4 "$app/settings.txt" | tr -d ' ')
[[ $after != "$before" ]] || fail "the close time was not saved"
for _ in $(seq 20); do
    [[ $(watcher_property RegisteredStatusNotifierItems) != *"$service"* ]] && break
    sleep 0.1
done
[[ $(watcher_property RegisteredStatusNotifierItems) != *"$service"* ]] || fail "the icon stayed in the tray"

# ---- 5. the icon changes ----
if [[ -n $probe ]]; then
    coproc PROBE { exec "$probe" 2>"$work/probe.log"; }
    pids+=("$PROBE_PID")
    line=
    read -r -t 20 line <&"${PROBE[0]}" || true
    [[ $line == shown ]] || fail "the probe did not start: $(cat "$work/probe.log")"
    item=
    for _ in $(seq 100); do
        item=$(watcher_property RegisteredStatusNotifierItems | grep -o "'[^']*'" | head -n 1 | tr -d "'" || true)
        [[ -n $item ]] && break
        sleep 0.1
    done
    [[ -n $item ]] || fail "the probe's icon did not register"
    service=${item%%/*}
    object=/${item#*/}
    [[ $item == */* ]] || object=/StatusNotifierItem
    gdbus monitor --session --dest "$service" >"$work/monitor2.log" 2>&1 &
    pids+=("$!")
    sleep 0.3
    item_property IconPixmap | md5sum >"$work/icon.before"
    echo quit-mark >&"${PROBE[1]}"
    line=
    read -r -t 10 line <&"${PROBE[0]}" || true
    [[ $line == changed ]] || fail "the probe did not change the icon"
    for _ in $(seq 30); do
        grep -q NewIcon "$work/monitor2.log" && break
        sleep 0.1
    done
    grep -q NewIcon "$work/monitor2.log" || fail "the host was not told of the new icon"
    item_property IconPixmap | md5sum >"$work/icon.after"
    ! cmp -s "$work/icon.before" "$work/icon.after" || fail "the icon's picture did not change"
    [[ $(item_property ToolTip) == *"'1 h 5 m'"* ]] || fail "the tooltip is not 1 h 5 m: $(item_property ToolTip)"
    if [[ -n ${KAL_E2E_SHOT:-} ]]; then
        sleep 0.5
        import -window root "${KAL_E2E_SHOT%.png}-quit-mark.png"
    fi
    # The end of its input ends the probe.
    probe_in=${PROBE[1]}
    exec {probe_in}>&-
fi
echo "PASS: StatusNotifierItem tray: tooltip, arming, both popups, 終了${probe:+, icon change}"
