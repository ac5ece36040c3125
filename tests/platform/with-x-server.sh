#!/usr/bin/env bash
# with-x-server.sh [--window-manager] CMD [ARGS...]
# Runs CMD on a private virtual X server of its own (DISPLAY is set for it),
# with openbox managing the windows when asked. Everything started here is
# stopped and waited for when CMD ends; the exit status is CMD's.
set -u
window_manager=0
if [[ ${1:-} == --window-manager ]]; then
    window_manager=1
    shift
fi
# Listing the tests (CMake's test discovery at build time) needs no display.
for arg in "$@"; do
    [[ $arg == --gtest_list_tests ]] && exec "$@"
done
here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../scripts/xserver.sh
source "$here/../../scripts/xserver.sh"
kal_cleanup_on_exit
kal_start_xvfb || exit 1
export DISPLAY=$KAL_DISPLAY

# shellcheck disable=SC2317 # called through kal_wait_for
wm_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
if ((window_manager)); then
    kal_start_bg openbox openbox --sm-disable >"$KAL_XVFB_TMP/openbox.log" 2>&1
    if ! kal_wait_for 150 wm_ready; then
        echo "with-x-server: openbox did not start" >&2
        cat "$KAL_XVFB_TMP/openbox.log" >&2
        exit 1
    fi
fi

# In the background, so that a signal to us (a test timeout) is handled at
# once and stops the command too.
kal_start_bg command "$@"
status=0
wait "${KAL_SERVICE_PIDS[-1]}" || status=$?
# Waited for: not to be signalled again by the clean-up.
unset 'KAL_SERVICE_PIDS[-1]' 'KAL_SERVICE_NAMES[-1]'
exit "$status"
