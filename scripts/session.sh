# shellcheck shell=bash disable=SC2034  # KAL_BUS_WRAPPER is read by the script that sources this
# What scripts/run.sh needs to know of the user's session before it starts the
# program. Source this file from bash; it defines functions only.
#
#   kal_running_copy FOLDER   prints the PID of the program running from FOLDER
#                             (also when its file was replaced since it started)
#   kal_runtime_dir           makes sure XDG_RUNTIME_DIR names a private folder
#   kal_session_bus           makes sure the program finds the session bus
#                             without starting one that outlives it; sets
#                             KAL_BUS_WRAPPER to the words to start the
#                             program with (none, or dbus-run-session --)

kal_running_copy() {
    local folder program pid exe
    # /proc/PID/exe names the physical file: compare with the folder's
    # physical path, also when FOLDER is reached through a symbolic link.
    folder=$(cd -- "$1" 2>/dev/null && pwd -P) || return 1
    program=$folder/kalvoreth
    # Programs named kalvoreth, whatever their folder; then the one of FOLDER.
    for pid in $(pgrep -x kalvoreth 2>/dev/null); do
        exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || continue
        # A running program whose file was replaced (a new install) keeps the
        # old, now deleted, file.
        exe=${exe% (deleted)}
        if [[ $exe == "$program" ]]; then
            echo "$pid"
            return 0
        fi
    done
    return 1
}

# Without XDG_RUNTIME_DIR Qt warns on every start and picks a folder of its
# own. The program keeps its single-instance lock in XDG_RUNTIME_DIR, or, when
# that is not set or not private, in /tmp/kalvoreth-UID, or else in
# ~/.cache/kalvoreth: the first of these that is private is given here, by the
# program's own rule (ours, not a link, nobody else may write to it), so a
# start from the desktop entry without the variable meets the same lock.
kal_private_dir() {
    local mode
    [[ -d $1 && ! -L $1 && -O $1 ]] || return 1
    mode=$(stat -c %a -- "$1") || return 1
    (((8#$mode & 8#022) == 0))
}

kal_runtime_dir() {
    if [[ -n ${XDG_RUNTIME_DIR:-} ]]; then
        kal_private_dir "$XDG_RUNTIME_DIR" && return 0
        echo "run: XDG_RUNTIME_DIR ($XDG_RUNTIME_DIR) is not a private folder of yours; not used" >&2
        unset XDG_RUNTIME_DIR
    fi
    local dir cache=${XDG_CACHE_HOME:-$HOME/.cache}
    for dir in "/tmp/kalvoreth-$(id -u)" "$cache/kalvoreth"; do
        if [[ $dir == "$cache/kalvoreth" && ! -e $cache ]]; then
            mkdir -p -m 700 -- "$cache" 2>/dev/null || continue
        fi
        [[ -e $dir || -L $dir ]] || mkdir -m 700 -- "$dir" 2>/dev/null || true
        if kal_private_dir "$dir"; then
            chmod 700 -- "$dir"
            export XDG_RUNTIME_DIR=$dir
            return 0
        fi
        echo "run: $dir is not a private folder of yours; trying the next one" >&2
    done
    echo "run: no private folder for the program's lock; set XDG_RUNTIME_DIR to a folder of yours (mode 0700)" >&2
    return 1
}

# With a display but no session bus address, the D-Bus libraries start a bus
# for the display themselves (dbus-launch --autolaunch), which stays running
# after the program ends. The desktop's bus is used when it is there; else the
# program gets a private bus that ends with it.
KAL_BUS_WRAPPER=()
kal_session_bus() {
    KAL_BUS_WRAPPER=()
    [[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] && return 0
    if [[ -n ${XDG_RUNTIME_DIR:-} && -S $XDG_RUNTIME_DIR/bus ]]; then
        export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
        return 0
    fi
    if command -v dbus-run-session >/dev/null 2>&1; then
        KAL_BUS_WRAPPER=(dbus-run-session --)
        return 0
    fi
    # No way to give it a bus: better none than one that stays behind.
    export DBUS_SESSION_BUS_ADDRESS=disabled:
}
