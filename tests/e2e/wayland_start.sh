#!/usr/bin/env bash
# The real program in a Wayland session: Weston, headless, with Xwayland.
#
# 1. With the session's X11 display (DISPLAY) it runs through Xwayland, so
#    that closing, maximising and the wheel keep working for X11 programs: its
#    window is an X11 window carrying its PID, Weston shows it, and it says
#    once what cannot work for native Wayland windows.
# 2. Without an X11 display it runs as a native Wayland program, shows its
#    window, says once what cannot work at all, and (given a tray host on the
#    session bus) its tray icon registers, with its tip, and opens its popup.
#
#   wayland_start.sh PROGRAM MAKE_SETTINGS
#
# Set KAL_E2E_SHOT=PREFIX to keep Weston's screenshots (PREFIX-xwayland.png,
# PREFIX-native.png).
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
for tool in weston Xwayland weston-debug xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool (scripts/deps.sh test installs it)"; exit 77; }
done
unset DISPLAY QT_QPA_PLATFORM
export XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-kalvoreth

weston --backend=headless-backend.so --use-pixman --width=1280 --height=800 --xwayland --debug \
    --socket="$WAYLAND_DISPLAY" --idle-time=0 --log="$work/weston.log" >/dev/null 2>&1 &
pids+=("$!")
for _ in $(seq 100); do
    [[ -S $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY ]] && break
    sleep 0.1
done
[[ -S $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY ]] || fail "Weston did not start: $(cat "$work/weston.log")"
# Xwayland is started by Weston on the first X11 client; the display it listens
# on is in Weston's log.
xdisplay=
for _ in $(seq 100); do
    xdisplay=$(grep -o 'xserver listening on display :[0-9]*' "$work/weston.log" | grep -o ':[0-9]*$' | head -n 1 || true)
    [[ -n $xdisplay ]] && break
    sleep 0.1
done
[[ -n $xdisplay ]] || fail "Weston started no Xwayland: $(cat "$work/weston.log")"

e2e_install kalvoreth
cd -- "$app"

# Weston's views: "View N (role ..., PID P, surface ID S, top-level window 'TITLE', ...)".
# P is the Wayland client's: the program's own when native, Xwayland's for an
# X11 window. weston_shows [PID]: a top-level window titled kalvoreth (of PID).
weston_shows() {
    # Killed only once it wrote (so after it started): a child killed before it
    # has started would run this script's clean-up.
    rm -f -- "$work/scene"
    weston-debug --output="$work/scene" scene-graph >/dev/null 2>&1 &
    local debug=$! i
    for ((i = 0; i < 40; i++)); do
        [[ -s $work/scene ]] && break
        sleep 0.05
    done
    kill "$debug" 2>/dev/null || true
    wait "$debug" 2>/dev/null || true
    grep "top-level window 'kalvoreth'" "$work/scene" 2>/dev/null | grep -q "PID ${1:-[0-9]*},"
}

# stop PID: ends a start of the program (a signal: there is no tray host here
# to quit from) and waits for it.
stop() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

screenshot() {  # screenshot NAME
    [[ -n ${KAL_E2E_SHOT:-} ]] || return 0
    (cd -- "$work" && rm -f wayland-screenshot*.png && weston-screenshooter >/dev/null 2>&1 &&
        mv -- wayland-screenshot*.png "$KAL_E2E_SHOT-$1.png") || echo "no screenshot" >&2
}

# ---- 1. through Xwayland ----
DISPLAY=$xdisplay ./kalvoreth >"$work/xwayland.log" 2>&1 &
pid=$!
pids+=("$pid")
window=
for _ in $(seq 150); do
    window=$(DISPLAY=$xdisplay xdotool search --onlyvisible --name '^kalvoreth$' 2>/dev/null | head -n 1 || true)
    [[ -n $window ]] && break
    sleep 0.1
done
[[ -n $window ]] || fail "no X11 window through Xwayland: $(cat "$work/xwayland.log")"
[[ $(DISPLAY=$xdisplay xprop -id "$window" _NET_WM_PID) == *"= $pid" ]] ||
    fail "the X11 window is not the program's: $(DISPLAY=$xdisplay xprop -id "$window" _NET_WM_PID)"
for _ in $(seq 30); do
    weston_shows && break
    sleep 0.1
done
weston_shows || fail "Weston does not show the window: $(cat "$work/scene")"
screenshot xwayland
stop "$pid"
notices=$(grep -c 'Wayland session: running through Xwayland' "$work/xwayland.log" || true)
((notices == 1)) || fail "the notice on Xwayland was said $notices times: $(cat "$work/xwayland.log")"
grep -q 'native Wayland programs' "$work/xwayland.log" || fail "the notice does not say what cannot work"

# ---- 2. natively, without an X11 display, with a StatusNotifierItem tray ----
# A private session bus with a watcher and host (the host draws on Xwayland).
tray=0
if command -v gtk-sni-tray-standalone >/dev/null && command -v dbus-daemon >/dev/null; then
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" --print-address=3 \
        3>"$work/bus.address" 2>/dev/null &
    pids+=("$!")
    for _ in $(seq 100); do
        [[ -s $work/bus.address ]] && break
        sleep 0.05
    done
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus.address")
    export DBUS_SESSION_BUS_ADDRESS
    GDK_BACKEND=x11 DISPLAY=$xdisplay NO_AT_BRIDGE=1 gtk-sni-tray-standalone -w --top --end --size 30 \
        >"$work/host.log" 2>&1 &
    pids+=("$!")
    for _ in $(seq 100); do
        gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
            --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher \
            IsStatusNotifierHostRegistered 2>/dev/null | grep -q true && { tray=1; break; }
        sleep 0.1
    done
    ((tray)) || fail "no StatusNotifierItem host on the private bus: $(cat "$work/host.log")"
fi
./kalvoreth >"$work/native.log" 2>&1 &
pid=$!
pids+=("$pid")
for _ in $(seq 150); do
    weston_shows "$pid" && break
    sleep 0.1
done
weston_shows "$pid" || fail "no native Wayland window: $(cat "$work/native.log") $(cat "$work/scene")"
if ((tray)); then
    # The tray works the same for a native Wayland program: its item, its tip,
    # and its popup (a window of its own, placed by Weston).
    item=
    for _ in $(seq 100); do
        item=$(gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
            --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher \
            RegisteredStatusNotifierItems 2>/dev/null | grep -o "'[^']*'" | head -n 1 | tr -d "'" || true)
        [[ -n $item ]] && break
        sleep 0.1
    done
    [[ -n $item ]] || fail "the native program's icon did not register"
    service=${item%%/*}
    object=/${item#*/}
    [[ $item == */* ]] || object=/StatusNotifierItem
    tip=$(gdbus call --session --dest "$service" --object-path "$object" \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem ToolTip)
    [[ $tip == *"'kalvoreth'"* ]] || fail "the native program's tooltip: $tip"
    views() { weston_shows "$pid" >/dev/null; grep -c "PID $pid," "$work/scene" || true; }
    before=$(views)
    gdbus call --session --dest "$service" --object-path "$object" \
        --method org.kde.StatusNotifierItem.ContextMenu 0 0 >/dev/null
    for _ in $(seq 30); do
        (($(views) > before)) && break
        sleep 0.1
    done
    (($(views) > before)) || fail "ContextMenu opened no popup on Wayland: $(cat "$work/scene")"
fi
screenshot native
stop "$pid"
notices=$(grep -c 'Wayland session without an X11 display: running as a native Wayland program' "$work/native.log" || true)
((notices == 1)) || fail "the native notice was said $notices times: $(cat "$work/native.log")"
grep -q 'cannot work' "$work/native.log" || fail "the native notice does not say what cannot work"
echo "PASS: Weston: through Xwayland and natively, each with its notice$( ((tray)) && echo ', tray on Wayland')"
