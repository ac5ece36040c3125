#!/usr/bin/env bash
# What scripts/run.sh prepares before it starts the program (scripts/session.sh),
# with the real program on the test run's display:
#
# 1. a program running from the folder is found, also after its file was
#    replaced by a new install; a program of the same name elsewhere is not;
# 2. a runtime folder others may write to is passed over; without XDG_RUNTIME_DIR and without a session bus the program starts with
#    no "XDG_RUNTIME_DIR not set" warning and leaves no session bus behind
#    (no dbus-launch --autolaunch: it records its bus under ~/.dbus);
# 3. the desktop's bus at $XDG_RUNTIME_DIR/bus is used when it is there;
# 4. the portable folder (resources/linux/kalvoreth-launcher.sh, shared with
#    the packaged kalvoreth command): made with every file, the program copied
#    in only when it differs, the user's own files never touched.
#
#   run_session.sh PROGRAM MAKE_SETTINGS
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
repo=$(cd -- "$(dirname -- "$0")/../.." && pwd)
# shellcheck source=scripts/session.sh
source "$(dirname "$0")/../../scripts/session.sh"
# shellcheck source=resources/linux/kalvoreth-launcher.sh
source "$(dirname "$0")/../../resources/linux/kalvoreth-launcher.sh"
e2e_install kalvoreth
cd -- "$app"

# ---- 1. the running copy ----
mkdir "$work/elsewhere"
cp -- "$(command -v sleep)" "$work/elsewhere/kalvoreth"
"$work/elsewhere/kalvoreth" 30 &
pids+=("$!")
! kal_running_copy "$app" >/dev/null || fail "a program in another folder counts as the running copy"
mv -f -- "$app/kalvoreth" "$work/kalvoreth.saved"
cp -- "$(command -v sleep)" "$app/kalvoreth"
"$app/kalvoreth" 30 &
sleeper=$!
pids+=("$sleeper")
[[ $(kal_running_copy "$app") == "$sleeper" ]] || fail "the running copy was not found"
# A new install renames another file over it: the running copy's file is gone.
cp -- "$work/kalvoreth.saved" "$app/.kalvoreth.tmp"
mv -f -- "$app/.kalvoreth.tmp" "$app/kalvoreth"
[[ $(kal_running_copy "$app") == "$sleeper" ]] || fail "the running copy was lost when its file was replaced"
# The folder reached through a symbolic link: the program's file is known by
# its physical path.
ln -s -- "$app" "$work/app-link"
[[ $(kal_running_copy "$work/app-link") == "$sleeper" ]] ||
    fail "the running copy was not found through a linked folder"
[[ $(KALVORETH_HOME=$work/app-link kal_portable_folder) == "$(cd -- "$app" && pwd -P)" ]] ||
    fail "the portable folder is not named by its physical path"
kill "$sleeper"
wait "$sleeper" 2>/dev/null || true
! kal_running_copy "$app" >/dev/null || fail "an ended copy still counts as running"

# A runtime folder that others may write to is not the program's: the lock
# goes where the program itself would look next.
(
    mkdir -m 777 "$work/open-runtime"
    chmod 777 "$work/open-runtime"
    export XDG_RUNTIME_DIR=$work/open-runtime XDG_CACHE_HOME=$work/cache
    kal_runtime_dir 2>/dev/null || fail "no runtime folder beside an open one"
    [[ $XDG_RUNTIME_DIR != "$work/open-runtime" ]] || fail "a folder anybody may write to was kept as the runtime folder"
    kal_private_dir "$XDG_RUNTIME_DIR" || fail "the runtime folder given is not private: $XDG_RUNTIME_DIR"
) || exit 1

# ---- 2. no runtime folder, no bus ----
stop_program() {  # stop_program: ends the program running from $app, waits for it
    local pid i
    pid=$(kal_running_copy "$app") || fail "the program did not start: $(cat "$work/log")"
    kill "$pid"
    for ((i = 0; i < 50; i++)); do
        kal_running_copy "$app" >/dev/null || return 0
        sleep 0.1
    done
    fail "the program did not end"
}
alive() {
    local stat
    stat=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    [[ $stat != Z* ]]
}
started() {
    local i
    for ((i = 0; i < 100; i++)); do
        xdotool search --onlyvisible --name '^kalvoreth$' >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
(
    unset XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS
    kal_runtime_dir
    [[ -d $XDG_RUNTIME_DIR && -O $XDG_RUNTIME_DIR && $(stat -c %a "$XDG_RUNTIME_DIR") == 700 ]] ||
        fail "no private runtime folder: ${XDG_RUNTIME_DIR:-unset}"
    kal_session_bus
    [[ ${KAL_BUS_WRAPPER[*]} == "dbus-run-session --" ]] || fail "no private bus for a session without one"
    exec "${KAL_BUS_WRAPPER[@]}" ./kalvoreth >"$work/log" 2>&1
) &
wrapper=$!
pids+=("$wrapper")
started || fail "no window: $(cat "$work/log")"
stop_program
for _ in $(seq 50); do
    alive "$wrapper" || break
    sleep 0.1
done
! alive "$wrapper" || fail "the private bus did not end with the program"
wait "$wrapper" 2>/dev/null || true
! grep -q XDG_RUNTIME_DIR "$work/log" || fail "warned: $(cat "$work/log")"
[[ ! -e $HOME/.dbus ]] || fail "a session bus was started for the display: $(find "$HOME/.dbus")"

# ---- 4. the portable folder ----
scripts=$repo/scripts
mkdir -- "$work/build" "$work/home2"
cp -- "$program" "$work/build/kalvoreth"
printf '#!/bin/sh\necho list tool\n' >"$work/build/kalvoreth-list"
chmod 755 -- "$work/build/kalvoreth-list"
update() {  # update: installs $work/build into the folder as run.sh and the kalvoreth command do
    HOME=$work/home2 XDG_CONFIG_HOME=$work/home2/.config KALVORETH_HOME=$work/portable/kal bash -c '
        source "$1"; folder=$(kal_portable_folder) && kal_update_folder "$folder" "$2/kalvoreth" "$2/kalvoreth-list" "$3"
    ' update "$repo/resources/linux/kalvoreth-launcher.sh" "$work/build" "$scripts" >/dev/null ||
        fail "the folder update failed"
}
update
folder=$work/portable/kal
cmp -s -- "$program" "$folder/kalvoreth" || fail "the program was not copied in"
cmp -s -- "$work/build/kalvoreth-list" "$folder/kalvoreth-list" || fail "kalvoreth-list was not copied in"
[[ $(stat -c %s -- "$folder/settings.txt") == 92 ]] || fail "no fresh settings.txt"
grep -q '^//' "$folder/link_path.txt" || fail "no example list"
grep -qx "Exec=\"$folder/kalvoreth\"" "$work/home2/Desktop/kalvoreth.desktop" ||
    fail "no desktop entry of the folder's program"
# The user's own files, then an update with the same build and one with a new build.
printf 'mine\r\n' >"$folder/link_path.txt"
head -c 92 /dev/urandom >"$folder/settings.txt"
printf '[Desktop Entry]\nName=mine\n' >"$work/home2/Desktop/kalvoreth.desktop"
cp -p -- "$folder/settings.txt" "$work/settings.mine"
inode=$(stat -c %i -- "$folder/kalvoreth")
update
[[ $(stat -c %i -- "$folder/kalvoreth") == "$inode" ]] || fail "an unchanged program was copied in again"
cp -- "$(command -v sleep)" "$work/build/kalvoreth"
update
cmp -s -- "$work/build/kalvoreth" "$folder/kalvoreth" || fail "a new build was not copied in"
[[ -x $folder/kalvoreth ]] || fail "the new program is not executable"
cmp -s -- "$work/settings.mine" "$folder/settings.txt" || fail "the user's settings.txt was changed"
[[ $(cat "$folder/link_path.txt") == $'mine\r' ]] || fail "the user's list was changed"
grep -qx 'Name=mine' "$work/home2/Desktop/kalvoreth.desktop" || fail "the user's desktop entry was replaced"
[[ -z $(find "$folder" -name '.*' -newer "$work/settings.mine") ]] || fail "temporary files left: $(ls -A "$folder")"

# ---- 3. the desktop's bus ----
command -v dbus-daemon >/dev/null || { echo "SKIP: no dbus-daemon"; exit 77; }
dbus-daemon --session --nofork --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/bus" >/dev/null 2>&1 &
pids+=("$!")
for _ in $(seq 50); do
    [[ -S $XDG_RUNTIME_DIR/bus ]] && break
    sleep 0.1
done
(
    unset DBUS_SESSION_BUS_ADDRESS
    kal_session_bus
    [[ ${#KAL_BUS_WRAPPER[@]} -eq 0 && $DBUS_SESSION_BUS_ADDRESS == "unix:path=$XDG_RUNTIME_DIR/bus" ]] ||
        fail "the desktop's bus was not taken: ${DBUS_SESSION_BUS_ADDRESS:-unset} ${KAL_BUS_WRAPPER[*]}"
)
echo "PASS: run.sh's session: running copy, runtime folder, no stray bus, the portable folder, the desktop's bus"
