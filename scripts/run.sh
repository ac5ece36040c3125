#!/usr/bin/env bash
# Builds Kalvoreth, installs it into its portable folder and starts it there.
#
#   scripts/run.sh
#
# The folder is $KALVORETH_HOME, by default ~/.local/share/kalvoreth. It holds
# the program, settings.txt and link_path.txt; the user's own files there are
# never overwritten. Without a usable display the program runs on a private
# virtual X server with a small tray host.
set -euo pipefail

root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)
cd -- "$root"

display_usable() {
    [[ -n ${DISPLAY:-} ]] || return 1
    # Without xdpyinfo the display cannot be checked: trust it.
    command -v xdpyinfo >/dev/null 2>&1 || return 0
    xdpyinfo >/dev/null 2>&1
}

# Only what running needs: on a desktop the build and run set; without a
# display also the virtual X server and a tray host (never the test tools).
if display_usable; then
    scripts/deps.sh run
else
    scripts/deps.sh headless
fi
cmake --preset release
cmake --build --preset release

binary=""
for candidate in build/release/src/gui/qt/kalvoreth build/release/kalvoreth build/release/bin/kalvoreth; do
    if [[ -f $candidate && -x $candidate ]]; then
        binary=$candidate
        break
    fi
done
if [[ -z $binary ]]; then
    binary=$(find build/release -type f -name kalvoreth -perm -u+x -print -quit)
fi
if [[ -z $binary ]]; then
    echo "run: the build made no kalvoreth program" >&2
    exit 1
fi

# The same installation as the packaged kalvoreth command's: the program and
# kalvoreth-list copied in when they differ, the missing files made.
# shellcheck source=resources/linux/kalvoreth-launcher.sh
source "$root/resources/linux/kalvoreth-launcher.sh"
home=$(kal_portable_folder)
kal_update_folder "$home" "$binary" build/release/src/cli/kalvoreth-list "$root/scripts"

echo "run: Kalvoreth is installed in $home"

# shellcheck source=scripts/session.sh
source "$root/scripts/session.sh"
if running=$(kal_running_copy "$home"); then
    echo "run: Kalvoreth already runs from $home (process $running): its icon is in the tray."
    echo "run: the new build starts next time: quit it from the tray menu (終了), then run this again."
    exit 0
fi
kal_runtime_dir

cd -- "$home"
if display_usable; then
    kal_session_bus
    echo "run: starting $home/kalvoreth on $DISPLAY"
    exec "${KAL_BUS_WRAPPER[@]}" ./kalvoreth
fi

# No display: a private virtual X server with a tray host.
# shellcheck source=scripts/xserver.sh
source "$root/scripts/xserver.sh"
kal_cleanup_on_exit
kal_start_xvfb
kal_start_tray_host "$KAL_DISPLAY"
export DISPLAY=$KAL_DISPLAY
export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-disabled:}
echo "run: no usable display; started a virtual X server on $DISPLAY with a tray host."
echo "run: take a screenshot with:  DISPLAY=$DISPLAY import -window root shot.png"
echo "run: stop with Ctrl+C (or quit from the tray menu); the virtual server stops with it."
# In the background, so that a signal to this script stops everything at once.
kal_start_bg kalvoreth ./kalvoreth
status=0
wait "${KAL_SERVICE_PIDS[-1]}" || status=$?
exit "$status"
