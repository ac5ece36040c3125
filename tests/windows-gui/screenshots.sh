#!/usr/bin/env bash
# Screenshots of the Windows program's main window, menus and dialogs, under
# Wine in a virtual desktop (with caption bars, a taskbar and its tray) on a
# private virtual X server. For a person to compare with the layouts.
#
#   tests/windows-gui/screenshots.sh OUTDIR [prompts]
#
# Needs the windows preset built (kalvoreth, kalvoreth_window_tour). With
# "prompts" it also waits about four minutes for the extend prompt and the quit
# notice of an armed set time.
set -euo pipefail
root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/../.." && pwd)
out=$(mkdir -p -- "$1" && cd -- "$1" && pwd)
shift
build=$root/build/windows

# shellcheck source=scripts/xserver.sh
source "$root/scripts/xserver.sh"
kal_cleanup_on_exit
kal_start_xvfb
export DISPLAY=$KAL_DISPLAY
"$root/scripts/wine-env.sh" start
# shellcheck source=scripts/wine-env.sh
source "$root/scripts/wine-env.sh"
kal_wine_environment

wine explorer /desktop=shell,1024x768 "$build/tests/windows-gui/kalvoreth_window_tour.exe" \
    "$out" "$build/src/gui/win32/kalvoreth.exe" "$@"
for bmp in "$out"/*.bmp; do
    convert "$bmp" "${bmp%.bmp}.png" && rm -f -- "$bmp"
done
import -window root "$out/x-root.png"
ls -- "$out"
