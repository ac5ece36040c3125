#!/usr/bin/env bash
# The real program on a real X server: one instance per program file.
#
#   instances.sh PROGRAM MAKE_SETTINGS
#
# 1. A copy of PROGRAM starts from a fresh folder and shows its window, titled
#    with its base name.
# 2. A second start of the same file ends at once with status 0 and adds no
#    window.
# 3. A copy under another file name runs beside it, with its own title.
# 4. Copies in two folders whose names differ only in case are two files: both
#    run.
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
first=kalvoreth
second=kalvoreth-copy
e2e_install "$first" "$second"
cd -- "$app"

running() {
    local stat
    stat=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    [[ $stat != Z* ]]
}

# The ids of the visible main windows whose title is exactly $1. A message box
# carries the same title but is owned (WM_TRANSIENT_FOR) by a window on screen:
# left out. (Qt makes a parentless dialog owned by a hidden leader window.)
windows_named() {
    local id owner
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        [[ $(xdotool getwindowname "$id" 2>/dev/null) == "$1" ]] || continue
        owner=$(xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # //p')
        if [[ -n $owner ]] && xwininfo -id "$owner" 2>/dev/null | grep -q 'IsViewable'; then
            continue
        fi
        echo "$id"
    done
    return 0
}

# Waits up to 20 s for a visible window titled $1 and prints its id.
await_window() {
    local i ids
    for ((i = 0; i < 200; i++)); do
        ids=$(windows_named "$1")
        if [[ -n $ids ]]; then
            echo "$ids"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

count_windows() {
    windows_named "$1" | wc -l
}

# 1. The first start shows one window titled with the base name.
./"$first" &
pids+=("$!")
first_pid=$!
window=$(await_window "$first") || fail "no window titled '$first' within 20 s"
running "$first_pid" || fail "the first start ended"
[[ $(count_windows "$first") -eq 1 ]] || fail "more than one window titled '$first'"

# 2. A second start of the same file ends at once, successfully, without a window.
status=0
start=$(date +%s%N)
timeout 10 ./"$first" || status=$?
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
[[ $status -eq 0 ]] || fail "the second start exited with status $status"
[[ $elapsed_ms -lt 3000 ]] || fail "the second start took ${elapsed_ms} ms to end"
running "$first_pid" || fail "the first copy ended when the second started"
[[ $(count_windows "$first") -eq 1 ]] || fail "a second window titled '$first' appeared"
[[ $(windows_named "$first") == "$window" ]] || fail "the first window was replaced"

# 3. A copy under another file name runs side by side with its own title.
./"$second" &
pids+=("$!")
second_pid=$!
await_window "$second" >/dev/null || fail "no window titled '$second' within 20 s"
running "$second_pid" || fail "the copy under another name ended"
running "$first_pid" || fail "the first copy ended when the renamed copy started"
[[ $(count_windows "$first") -eq 1 && $(count_windows "$second") -eq 1 ]] ||
    fail "expected one window each for '$first' and '$second'"

# 4. Two folders that differ only in case hold two program files: both run.
third=kalvoreth-case
for dir in "$work/Tools" "$work/tools"; do
    mkdir -p -- "$dir"
    cp -- "$program" "$dir/$third"
    bash "$make_settings" "$dir"
    : >"$dir/link_path.txt"
done
(cd -- "$work/Tools" && exec ./"$third") &
pids+=("$!")
upper_pid=$!
await_window "$third" >/dev/null || fail "no window titled '$third' within 20 s"
(cd -- "$work/tools" && exec ./"$third") &
pids+=("$!")
lower_pid=$!
for _ in $(seq 200); do
    [[ $(count_windows "$third") -ge 2 ]] && break
    running "$lower_pid" || break
    sleep 0.1
done
running "$lower_pid" || fail "the copy in tools/ ended while the one in Tools/ ran"
running "$upper_pid" || fail "the copy in Tools/ ended"
[[ $(count_windows "$third") -eq 2 ]] || fail "expected two windows titled '$third'"

echo "PASS: one instance per program file (second start ended in ${elapsed_ms} ms)"
