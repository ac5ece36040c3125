# shellcheck shell=bash
# Helpers to run a private virtual X server (Xvfb) and a few services on it.
# Source this file from bash; it defines functions only.
#
#   kal_start_xvfb            starts Xvfb on a free display number, waits until it
#                             answers, sets KAL_DISPLAY (":N")
#   kal_start_bg NAME CMD...  starts a background service and remembers it
#   kal_stop_services         stops everything started here, waiting for each child
#   kal_cleanup_on_exit       calls kal_stop_services when the script ends
#
# Every process started here is our own child: it is killed and waited for, so no
# zombie or stray server is left behind (PID 1 may not reap orphans).

KAL_SERVICE_PIDS=()
KAL_SERVICE_NAMES=()
KAL_DISPLAY=""
KAL_XVFB_TMP=""

kal_start_bg() {
    local name=$1
    shift
    "$@" &
    KAL_SERVICE_PIDS+=("$!")
    KAL_SERVICE_NAMES+=("$name")
}

# Waits up to $1 tenths of a second for the command in $2... to succeed.
kal_wait_for() {
    local tenths=$1
    shift
    local i
    for ((i = 0; i < tenths; i++)); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    "$@"
}

kal_display_answers() {
    xdpyinfo -display "$1" >/dev/null 2>&1
}

kal_start_xvfb() {
    KAL_XVFB_TMP=$(mktemp -d "${TMPDIR:-/tmp}/kalvoreth-xvfb.XXXXXX")
    # -displayfd lets the server pick a free display number itself and write it
    # once it accepts connections: no race with another server starting.
    # -noreset: without it the server resets whenever its last client leaves
    # (the first xdpyinfo below), and drops a client that connects meanwhile.
    kal_start_bg Xvfb Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 -nolisten tcp \
        3>"$KAL_XVFB_TMP/display" 2>"$KAL_XVFB_TMP/xvfb.log"
    local pid=${KAL_SERVICE_PIDS[-1]}
    local i number=""
    for ((i = 0; i < 100; i++)); do
        number=$(head -n 1 "$KAL_XVFB_TMP/display" 2>/dev/null || true)
        [[ $number =~ ^[0-9]+$ ]] && break
        if ! kill -0 "$pid" 2>/dev/null; then break; fi
        sleep 0.1
    done
    if ! [[ $number =~ ^[0-9]+$ ]]; then
        echo "Xvfb did not start:" >&2
        cat "$KAL_XVFB_TMP/xvfb.log" >&2 || true
        return 1
    fi
    KAL_DISPLAY=":$number"
    if ! kal_wait_for 100 kal_display_answers "$KAL_DISPLAY"; then
        echo "Xvfb on $KAL_DISPLAY does not answer" >&2
        return 1
    fi
}

# A small tray host on the given display, so that the tray icon has a home.
kal_start_tray_host() {
    DISPLAY=$1 kal_start_bg trayer trayer --edge top --align right --widthtype pixel \
        --width 120 --height 24 --SetDockType true --expand false
}

# True while the process runs (a finished child that was not waited for yet is
# a zombie: kill -0 would still succeed on it).
kal_running() {
    local stat
    stat=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    [[ $stat != Z* ]]
}

kal_stop_services() {
    local i pid tries
    # Newest first: clients before the X server they talk to.
    for ((i = ${#KAL_SERVICE_PIDS[@]} - 1; i >= 0; i--)); do
        kill "${KAL_SERVICE_PIDS[i]}" 2>/dev/null || true
    done
    for ((i = ${#KAL_SERVICE_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${KAL_SERVICE_PIDS[i]}
        tries=0
        while ((tries < 50)) && kal_running "$pid"; do
            sleep 0.1
            tries=$((tries + 1))
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    KAL_SERVICE_PIDS=()
    KAL_SERVICE_NAMES=()
    if [[ -n $KAL_XVFB_TMP ]]; then
        rm -rf -- "$KAL_XVFB_TMP"
        KAL_XVFB_TMP=""
    fi
}

# Stops the services when the script ends, also on Ctrl+C or a TERM signal,
# then calls the function named in KAL_CLEANUP_EXTRA, if any. A second signal
# during the clean-up does not cut it short.
KAL_CLEANUP_EXTRA=""
kal_cleanup_on_exit() {
    trap 'trap "" INT TERM; kal_stop_services; if [[ -n $KAL_CLEANUP_EXTRA ]]; then "$KAL_CLEANUP_EXTRA"; fi' EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
}
