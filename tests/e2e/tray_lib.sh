# shellcheck shell=bash
# Helpers of the tray tests, sourced after lib.sh: a trayer panel as the
# XEmbed tray host, the program's icon in it, its popups, and the main
# window's state as the window manager records it.

# start_trayer: starts a panel with a tray and waits until it holds the tray
# selection; sets trayer_pid.
start_trayer() {
    trayer --edge top --align right --widthtype pixel --width 120 --height 24 --SetDockType true \
        --expand false >/dev/null 2>&1 &
    trayer_pid=$!
    pids+=("$trayer_pid")
    local screen
    screen=$(xdpyinfo | awk '/default screen number/{print $NF}')
    for _ in $(seq 100); do
        tray_owner "$screen" && return 0
        sleep 0.1
    done
    fail "trayer did not take the tray"
}

# tray_owner SCREEN: true when a program owns the tray selection of SCREEN.
tray_owner() {
    /usr/bin/python3 - "$1" <<'PY' 2>/dev/null
import sys, ctypes, ctypes.util
x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGetSelectionOwner.restype = ctypes.c_ulong
d = x.XOpenDisplay(None)
sys.exit(0 if d and x.XGetSelectionOwner(d, x.XInternAtom(d, b"_NET_SYSTEM_TRAY_S" + sys.argv[1].encode(), 0)) else 1)
PY
}

# stop_trayer: ends the panel started last and waits for it.
stop_trayer() {
    kill "$trayer_pid"
    wait "$trayer_pid" 2>/dev/null || true
}

# tray_icon [TENTHS]: prints the id of the program's icon embedded in the tray,
# waiting up to TENTHS tenths of a second (default 100).
tray_icon() {
    local icon i
    for ((i = 0; i < ${1:-100}; i++)); do
        icon=$(xwininfo -root -tree 2>/dev/null |
            awk '/"kalvoreth": \("kalvoreth"/ && $0 ~ / 2[0-9]x2[0-9]\+/ {if (!f) print $1; f = 1}')
        if [[ -n $icon ]] && xwininfo -id "$icon" 2>/dev/null | grep -q IsViewable; then
            echo "$icon"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# geometry ID: sets gx gy gw gh to the window's place and size on the screen.
geometry() {
    eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/{print "gx=" $NF} /Absolute upper-left Y/{print "gy=" $NF}
        /^  Width/{print "gw=" $NF} /^  Height/{print "gh=" $NF}')"
}

# open_tray_popup BUTTON: clicks the icon with BUTTON (1 left, 3 right) and
# sets gx gy gw gh to the popup that opens.
open_tray_popup() {
    local icon menu i
    icon=$(tray_icon) || fail "no icon in the tray"
    geometry "$icon"
    xdotool mousemove $((gx + 8)) $((gy + 8)) click "$1"
    for ((i = 0; i < 50; i++)); do
        menu=$(xwininfo -root -children 2>/dev/null |
            awk '/"kalvoreth": \("kalvoreth"/ {split($(NF-1), g, /[x+]/); if (g[1] > 40 && g[1] < 400 && g[2] > 30 && g[2] < 200) print $1}' |
            while read -r id; do xwininfo -id "$id" | grep -q IsViewable && echo "$id"; done | head -n 1)
        [[ -n $menu ]] && break
        sleep 0.1
    done
    [[ -n $menu ]] || fail "no popup opened on the icon"
    geometry "$menu"
    sleep 0.2  # a click right after the popup opens is ignored
}

# wm_state WINDOW: the window manager's record of the window: Normal, Iconic,
# or Withdrawn (no record).
wm_state() {
    local state
    state=$(xprop -id "$1" WM_STATE 2>/dev/null | awk '/window state:/{print $NF}')
    echo "${state:-Withdrawn}"
}

# wait_wm_state WINDOW STATE: waits up to 10 s for the state; fails with the last one.
wait_wm_state() {
    local i
    for ((i = 0; i < 100; i++)); do
        [[ $(wm_state "$1") == "$2" ]] && return 0
        sleep 0.1
    done
    fail "the window is $(wm_state "$1"), not $2 ($3)"
}

# start_in_tray: starts the installed program in $app beside a fresh trayer and
# waits for its window (in $win, in the normal state) and its tray icon.
start_in_tray() {
    start_trayer
    cd -- "$app"
    ./kalvoreth >"$work/log" 2>&1 &
    pids+=("$!")
    e2e_await_window
    tray_icon >/dev/null || fail "no icon in the tray: $(cat "$work/log")"
    wait_wm_state "$win" Normal "at the start"
}
