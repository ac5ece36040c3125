#!/usr/bin/env bash
# Start-up benchmark: Kalvoreth side by side with a bare Qt 6 tray dialog app.
#
#   tests/bench/startup.sh [RUNS]        (default 10 runs of each)
#
# Builds both in release (same compiler flags) under $KALVORETH_BENCH_DIR
# (default build/bench), starts a private Xvfb with a tray host, and measures
# with tests/bench/mapwait.cpp:
#   start-up  from just before fork() to the X MapNotify of the program's main
#             window (matched by _NET_WM_PID and title), median of RUNS;
#   memory    VmRSS of the process 2 s after that MapNotify, median of RUNS.
# The two programs run alternately, after one discarded warm-up run each.
# Targets: start-up <= 1.3 x the bare app's, RSS <= bare + 5 MB. Exits 1 when a
# target is missed. Not a test: CI does not run it.
set -euo pipefail

root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/../.." && pwd)
runs=${1:-10}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [RUNS]" >&2; exit 2; }
out=${KALVORETH_BENCH_DIR:-$root/build/bench}
mkdir -p -- "$out"
out=$(cd -- "$out" && pwd)

echo "bench: building in $out"
cmake -S "$root" -B "$out/program" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALVORETH_TESTS=OFF >/dev/null
cmake --build "$out/program" -j2 --target kalvoreth >/dev/null
# shellcheck source=tests/bench/build.sh
source "$root/tests/bench/build.sh"
bench_build_bare "$out/bare"

program=$(find "$out/program" -type f -name kalvoreth -perm -u+x -print -quit)
[[ -n $program ]] || { echo "bench: no kalvoreth program was built" >&2; exit 1; }

# shellcheck source=scripts/xserver.sh
source "$root/scripts/xserver.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/kalvoreth-bench.XXXXXX")
remove_work() { rm -rf -- "$work"; }
KAL_CLEANUP_EXTRA=remove_work
kal_cleanup_on_exit

# The program runs from a fresh portable folder, away from the user's files.
mkdir -p "$work/app" "$work/config" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
cp -- "$program" "$work/app/kalvoreth"
cp -- "$out/bare/bare" "$work/app/bare"
"$root/scripts/make-settings.sh" "$work/app"
: >"$work/app/link_path.txt"
# A set-up user: the program's desktop entry is in place, so no reminder shows.
mkdir -p "$work/desktop"
printf 'XDG_DESKTOP_DIR="%s"\n' "$work/desktop" >"$work/config/user-dirs.dirs"
printf '[Desktop Entry]\nType=Application\nName=Kalvoreth\nExec=%s/kalvoreth\nPath=%s\n' \
    "$work/app" "$work/app" >"$work/desktop/kalvoreth.desktop"
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
export DBUS_SESSION_BUS_ADDRESS=disabled:
unset QT_QPA_PLATFORM

kal_start_xvfb
kal_start_tray_host "$KAL_DISPLAY"
export DISPLAY=$KAL_DISPLAY
kal_wait_for 50 xwininfo -name panel >/dev/null 2>&1 || true

cd -- "$work/app"
measure() { # NAME -> appends "ms kB" to $work/NAME.txt
    "$out/bare/mapwait" "$1" 2000 "./$1" >>"$work/$1.txt"
}
measure kalvoreth && measure bare # warm-up
: >"$work/kalvoreth.txt"
: >"$work/bare.txt"
for ((i = 1; i <= runs; i++)); do
    measure kalvoreth
    measure bare
    printf '.'
done
echo

median() { # FILE COLUMN
    cut -d' ' -f"$2" "$1" | sort -n | awk '{ v[NR] = $1 } END {
        if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
range() { # FILE COLUMN DIVISOR -> "min-max"
    cut -d' ' -f"$2" "$1" | sort -n | awk -v d="$3" 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.1f-%.1f", lo / d, hi / d }'
}
echo "ranges: start-up ms kalvoreth $(range "$work/kalvoreth.txt" 1 1), bare $(range "$work/bare.txt" 1 1);" \
    "RSS MB kalvoreth $(range "$work/kalvoreth.txt" 2 1024), bare $(range "$work/bare.txt" 2 1024)"
k_ms=$(median "$work/kalvoreth.txt" 1)
b_ms=$(median "$work/bare.txt" 1)
k_kb=$(median "$work/kalvoreth.txt" 2)
b_kb=$(median "$work/bare.txt" 2)

awk -v runs="$runs" -v kms="$k_ms" -v bms="$b_ms" -v kkb="$k_kb" -v bkb="$b_kb" 'BEGIN {
    kmb = kkb / 1024; bmb = bkb / 1024
    ratio_t = kms / bms; diff_t = kms - bms
    ratio_m = kmb / bmb; diff_m = kmb - bmb
    ok_t = ratio_t <= 1.3; ok_m = diff_m <= 5
    printf "median of %d runs each        kalvoreth      bare   ratio   difference   target\n", runs
    printf "window shown after (ms)   %12.1f %9.1f   %5.2fx  %+8.1f ms   <= 1.30x  %s\n", kms, bms, ratio_t, diff_t, ok_t ? "met" : "MISSED"
    printf "resident memory (MB)      %12.1f %9.1f   %5.2fx  %+8.1f MB   <= +5 MB  %s\n", kmb, bmb, ratio_m, diff_m, ok_m ? "met" : "MISSED"
    exit !(ok_t && ok_m)
}'
