#!/usr/bin/env bash
# The private X server of the tests (scripts/xserver.sh) keeps its state when
# its last client leaves: a server that resets then drops any client that
# connects during the reset (a window manager, the program), at random.
# A property set on the root window by a client that then leaves must stay.
set -u
here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../scripts/xserver.sh
source "$here/../../scripts/xserver.sh"
kal_cleanup_on_exit
kal_start_xvfb || exit 1
export DISPLAY=$KAL_DISPLAY
xprop -root -f KAL_NORESET_MARK 8s -set KAL_NORESET_MARK kept || exit 1
# Every client has left now: a resetting server wipes the root's properties.
for _ in $(seq 10); do
    kal_display_answers "$DISPLAY" || { echo "FAIL: the server stopped answering"; exit 1; }
    if ! xprop -root KAL_NORESET_MARK | grep -q '"kept"'; then
        echo "FAIL: the server reset when its last client left (the root's properties are gone)"
        exit 1
    fi
    sleep 0.1
done
echo "PASS: the server kept its state after its last client left"
