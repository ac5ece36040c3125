#!/usr/bin/env bash
# Builds Kalvoreth with its tests and runs every test.
#
#   scripts/test.sh
#
# The tests that need a display run on a private virtual X server started
# here; it and everything else started here stop when the script ends.
# The exit status is ctest's.
set -euo pipefail

root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)
cd -- "$root"

scripts/deps.sh test
cmake --preset ci
cmake --build --preset ci

# shellcheck source=scripts/xserver.sh
source scripts/xserver.sh
kal_cleanup_on_exit

kal_start_xvfb
export DISPLAY=$KAL_DISPLAY
# No session bus: a Qt program must not start a stray one that outlives the run.
export DBUS_SESSION_BUS_ADDRESS=disabled:
echo "test: virtual X server on $DISPLAY"

status=0
# A test that hangs is stopped after 5 minutes (tests may set their own TIMEOUT).
ctest --preset ci --timeout 300 || status=$?
exit "$status"
