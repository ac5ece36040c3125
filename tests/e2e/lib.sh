# shellcheck shell=bash
# Shared set-up of the end-to-end tests, sourced by each:
#   source lib.sh; e2e_begin "$@"
# Checks the arguments (PROGRAM MAKE_SETTINGS), skips (77) without a display,
# makes a private work folder with its own HOME and XDG folders, and stops
# every process in `pids` and removes the folder at the end, keeping the status.
set -euo pipefail

pids=()

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

e2e_cleanup() {
    local status=$? pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf -- "$work"
    exit "$status"
}

e2e_begin() {
    if [[ $# -ne 2 ]]; then
        echo "usage: $0 PROGRAM MAKE_SETTINGS" >&2
        exit 2
    fi
    program=$1
    make_settings=$2
    if [[ -z ${DISPLAY:-} ]]; then
        echo "SKIP: no DISPLAY"
        exit 77
    fi
    xdpyinfo >/dev/null 2>&1 || fail "DISPLAY=$DISPLAY does not answer"
    export DBUS_SESSION_BUS_ADDRESS=disabled:
    work=$(mktemp -d "${TMPDIR:-/tmp}/kalvoreth-e2e.XXXXXX")
    trap e2e_cleanup EXIT
    app=$work/app
    mkdir -p "$app" "$work/home/Desktop" "$work/config" "$work/data/applications" "$work/runtime"
    chmod 700 "$work/runtime"
    export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
}

# e2e_install NAME...: copies of the program under these names in $app, with a
# fresh settings.txt, an empty list and the desktop entry of the first name.
e2e_install() {
    local name
    for name in "$@"; do cp -- "$program" "$app/$name"; done
    bash "$make_settings" "$app"
    : >"$app/link_path.txt"
    printf '[Desktop Entry]\nType=Application\nName=%s\nExec=%s/%s\n' "$1" "$app" "$1" \
        >"$work/home/Desktop/$1.desktop"
}

# e2e_await_window: waits up to 10 s for the program's window to show and sets
# win to its id; fails with what the program printed (in $work/log) when none.
e2e_await_window() {
    local _
    win=
    for _ in $(seq 100); do
        win=$(xdotool search --onlyvisible --name '^kalvoreth$' 2>/dev/null | head -n 1) && [[ -n $win ]] && break
        sleep 0.1
    done
    [[ -n $win ]] || fail "no window: $(cat -- "$work/log" 2>/dev/null)"
}

# step TEXT...: says where the test is (with the time), should it time out.
step() { echo "$(date +%T.%N | cut -c1-12) $*"; }

# await TENTHS COMMAND...: until COMMAND succeeds, at most TENTHS tenths of a second.
await() {
    local until=$(($(date +%s%N) / 100000000 + $1))
    shift
    until "$@"; do
        (($(date +%s%N) / 100000000 < until)) || return 1
        sleep 0.1
    done
}
