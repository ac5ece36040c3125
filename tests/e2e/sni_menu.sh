#!/usr/bin/env bash
# The icon's menu in a StatusNotifierItem tray host that shows the item's own
# menu on the right button (gtk-sni-tray-standalone, as KDE Plasma and GNOME's
# AppIndicator extension do), clicked as a user clicks, on a private session
# bus:
#
# 1. the item exports a menu, holding 終了 while the timer is idle;
# 2. after SET it holds 時間の指定, 時間指定起動させない and 終了;
# 3. a left click on the icon opens the program's own popup of the armed timer;
# 4. a right click opens the host's menu; 時間の指定 chosen from it brings the
#    window back and disarms the timer (the tooltip is the program's name again);
# 5. with the host gone (watcher and host in one process), SET leaves the window
#    on the screen (without a window manager, minimised is still mapped)
#    instead of hiding it, and a new host gets the icon again, with the tip of
#    the armed timer.
#
#   sni_menu.sh PROGRAM MAKE_SETTINGS
#
# Set KAL_E2E_SHOT=FILE to keep a screenshot of the host's open menu.
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
source "$(dirname "$0")/sni_lib.sh"

menu_path=$(item_property Menu | grep -o "'/[^']*'" | tr -d "'" || true)
[[ -n $menu_path && $menu_path != /NO_DBUSMENU ]] || fail "the item exports no menu: $(item_property Menu)"
menu_labels() {  # the labels of the exported menu's entries, one a line
    gdbus call --session --dest "$service" --object-path "$menu_path" --method com.canonical.dbusmenu.GetLayout \
        -- 0 -1 '[]' | grep -o "'label': <'[^']*'>" | sed "s/'label': <'//; s/'>\$//"
}
wait_labels() {  # wait_labels WANT WHEN: the exported entries become WANT (lines) within 5 s
    local i
    for ((i = 0; i < 50; i++)); do
        [[ $(menu_labels) == "$1" ]] && return 0
        sleep 0.1
    done
    fail "the exported menu $2 holds [$(menu_labels | tr '\n' ' ')], not [$(echo "$1" | tr '\n' ' ')]"
}

# ---- 1. idle ----
wait_labels "終了" "of the idle timer"

# ---- 2. armed ----
e2e_await_window
main_window=$win
eval "$(xwininfo -id "$main_window" | awk '/Absolute upper-left X/{print "wx=" $NF} /Absolute upper-left Y/{print "wy=" $NF}
    /Width:/{print "ww=" $NF} /Height:/{print "wh=" $NF}')"
# SET is the wide button at the lower left.
xdotool mousemove $((wx + ww * 23 / 100)) $((wy + wh * 81 / 100)) click 1 mousemove 640 400
wait_labels $'時間の指定\n時間指定起動させない\n終了' "of the armed timer"

# The icon: the host is a bar along the top of the screen, the icon at its right end.
host_bar=$(xwininfo -root -children | awk '/"gtk-sni-tray-standalone": \("gtk-sni-tray-standalone"/ && / [0-9]+x[1-9][0-9]\+0\+0 / {print $1}')
[[ -n $host_bar ]] || fail "no bar of the tray host"
eval "$(xwininfo -id "$host_bar" | awk '/Width:/{print "bw=" $NF} /Height:/{print "bh=" $NF}')"
icon_x=$((bw - bh / 2)) icon_y=$((bh / 2))

# Prints "X Y W H" of the first viewable top-level window whose xwininfo line
# matches PATTERN (a popup: not the bar, not the main window), waiting up to 5 s.
popup_of() {
    local id i
    for ((i = 0; i < 50; i++)); do
        for id in $(xwininfo -root -children | awk -v p="$1" '$0 ~ p {split($(NF-1), g, /[x+]/); if (g[1] > 40 && g[1] < 400 && g[2] > 30 && g[2] < 200) print $1}'); do
            xwininfo -id "$id" | grep -q IsViewable || continue
            xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF}
                END {print x, y, w, h}'
            return 0
        done
        sleep 0.1
    done
    return 1
}

# ---- 3. the left button: the program's popup of the armed timer ----
xdotool mousemove "$icon_x" "$icon_y" click 1
popup_of '"kalvoreth": \\("kalvoreth"' >/dev/null || fail "a left click on the icon opened no popup"
xdotool key Escape
for _ in $(seq 30); do
    popup_of '"kalvoreth": \\("kalvoreth"' >/dev/null 2>&1 || break
done

# ---- 4. the right button: the host's menu, 時間の指定 ----
xdotool mousemove "$icon_x" "$icon_y" click 3
read -r mx my mw mh < <(popup_of '"gtk-sni-tray-standalone"') || fail "a right click on the icon opened no menu"
if [[ -n ${KAL_E2E_SHOT:-} ]]; then import -window root "$KAL_E2E_SHOT"; fi
sleep 0.2  # a click right after the menu opens is ignored
xdotool mousemove $((mx + mw / 2)) $((my + mh / 6)) click 1
for _ in $(seq 50); do
    [[ $(item_property ToolTip) == *"'kalvoreth'"* ]] && break
    sleep 0.1
done
[[ $(item_property ToolTip) == *"'kalvoreth'"* ]] || fail "時間の指定 did not disarm: tooltip $(item_property ToolTip)"
xwininfo -id "$main_window" | grep -q IsViewable || fail "the window did not come back after 時間の指定"
wait_labels "終了" "after 時間の指定"

# ---- 5. the host goes, and comes back ----
kill "$host_pid"
wait "$host_pid" 2>/dev/null || true
for _ in $(seq 50); do
    watcher_property IsStatusNotifierHostRegistered >/dev/null || break
    sleep 0.1
done
watcher_property IsStatusNotifierHostRegistered >/dev/null && fail "the watcher outlived the host"
eval "$(xwininfo -id "$main_window" | awk '/Absolute upper-left X/{print "wx=" $NF} /Absolute upper-left Y/{print "wy=" $NF}')"
xdotool mousemove $((wx + ww * 23 / 100)) $((wy + wh * 81 / 100)) click 1 mousemove 640 400
NO_AT_BRIDGE=1 gtk-sni-tray-standalone -w --top --end --size 30 >"$work/host2.log" 2>&1 &
pids+=("$!")
for _ in $(seq 100); do
    [[ $(watcher_property RegisteredStatusNotifierItems) == *"$service"* ]] && break
    sleep 0.1
done
[[ $(watcher_property RegisteredStatusNotifierItems) == *"$service"* ]] || fail "the icon did not come back to the new host: $(watcher_property RegisteredStatusNotifierItems), $service; $(cat "$work/host2.log")"
# The icon added again carries the tip of the timer that SET armed meanwhile.
for _ in $(seq 50); do
    [[ $(item_property ToolTip) =~ \'(29|30)\ m\' ]] && break
    sleep 0.1
done
[[ $(item_property ToolTip) =~ \'(29|30)\ m\' ]] || fail "the icon came back without the armed tip: $(item_property ToolTip)"
xwininfo -id "$main_window" | grep -q IsViewable || fail "SET hid the window with no tray host to bring it back"
echo "PASS: the host's menu of the icon holds the commands of the state; 時間の指定 from it works"
