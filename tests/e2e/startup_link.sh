#!/usr/bin/env bash
# The real program installed in a folder reached through a symbolic link, with
# a desktop entry whose Exec goes through the link (as an entry made for
# ~/Apps -> /data/apps would):
#
# 1. a click on the ｽﾀｰﾄｱｯﾌﾟ check box registers it: the entry is copied into
#    the autostart folder, with no message;
# 2. started again, now registered, it shows no "made from another folder"
#    message either.
#
#   startup_link.sh PROGRAM MAKE_SETTINGS
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
real=$work/real
linked=$work/linked
mkdir -p "$real"
ln -s -- "$real" "$linked"
cp -- "$program" "$real/kalvoreth"
bash "$make_settings" "$real"
: >"$real/link_path.txt"
printf '[Desktop Entry]\nType=Application\nName=kalvoreth\nExec=%s/kalvoreth\nPath=%s\n' \
    "$linked" "$linked" >"$work/home/Desktop/kalvoreth.desktop"
registered=$XDG_CONFIG_HOME/autostart/kalvoreth.desktop

# The visible windows titled kalvoreth: the main window, and any message box.
windows() {
    xdotool search --onlyvisible --name '^kalvoreth$' 2>/dev/null || true
}
# Starts the program through the link, as the entry does; waits for its window.
start() {
    (cd -- "$linked" && exec ./kalvoreth) >"$work/log" 2>&1 &
    pid=$!
    pids+=("$pid")
    for _ in $(seq 200); do
        window=$(windows | head -n 1)
        [[ -n $window ]] && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    fail "no window: $(cat "$work/log")"
}
# Fails when a second window (a message box) shows within $1 tenths of a second.
no_message_for() {
    for _ in $(seq "$1"); do
        [[ $(windows | wc -l) -le 1 ]] || fail "$2"
        sleep 0.1
    done
}

# ---- 1. the check box ----
start
no_message_for 10 "a message at the first start"
# The middle of the check box (88, 15, 45, 10 in dialog units).
xdotool mousemove --window "$window" 200 36
sleep 0.2
xdotool click 1
for _ in $(seq 50); do
    [[ -e $registered ]] && break
    [[ $(windows | wc -l) -le 1 ]] || fail "the check box answered with a message instead of registering"
    sleep 0.1
done
[[ -e $registered ]] || fail "the check box did not register the program"
cmp -s -- "$registered" "$work/home/Desktop/kalvoreth.desktop" || fail "the autostart entry is not the desktop entry"
no_message_for 10 "a message after registering"
kill "$pid"
wait "$pid" 2>/dev/null || true

# ---- 2. started again, registered ----
start
no_message_for 30 "a message at the start of the registered program"
echo "PASS: registered through a linked folder, no message"
