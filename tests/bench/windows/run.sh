#!/usr/bin/env bash
# The Windows program under Wine beside the Linux Qt program, in one run.
#
#   tests/bench/windows/run.sh [RUNS]        (default 5 start-ups of each)
#
# Measures, on one private Xvfb with a tray host:
#   start-up  fork() to the X MapNotify of the main window (tests/bench/mapwait),
#             median of RUNS (the Wine ones alternating, the Linux one after
#             them), and VmRSS 2 s after it, for kalvoreth.exe under
#             Wine, a bare native dialog with a 100 ms timer under Wine (Wine's own
#             cost), the program's main window template alone under Wine (the
#             cost of its controls, common controls 6 and font, without the
#             program), and the Linux kalvoreth;
#   idle      CPU ms and wake-ups (voluntary context switches, all threads) over
#             IDLE_SECONDS (default 60) of kalvoreth.exe with its window shown and
#             of the bare dialog, side by side, and the shared wineserver's over
#             the same seconds; VmRSS at the end (the Linux program's idle cost:
#             tests/bench/idle/run.sh).
#   alone     each Wine program alone, one fresh wineserver each, over
#             ALONE_SECONDS (default 60: one minute tick falls in it): nothing
#             (Wine's own floor), the bare dialog, kalvoreth.exe shown,
#             minimised, and armed in the tray; the
#             wake-ups of the program, of wineserver and of the prefix's other
#             processes (explorer.exe for the tray, services...), the last two
#             beyond the floor. Targets: shown, the program <= 5/s and wineserver's
#             share <= the bare dialog's; minimised and armed, everything
#             together <= 0.1/s beyond the floor; start-up <= 1.1 x the bare
#             dialog's. Missed targets are marked "MISSED" (the exit status stays 0:
#             on a shared machine a figure may stray).
# The Wine figures are of the program's own process (wine keeps its pid across
# the loader's exec); the wineserver and the prefix's services (explorer.exe for
# the tray, services.exe...) are shared by every Wine program and counted apart.
# The machine may be shared: CPU ms are noisy, wake-ups are not.
# Uses build/windows (the windows preset; built when missing; KALVORETH_EXE names
# another kalvoreth.exe, e.g. an older build to compare with) and the Linux
# program of KALVORETH_LINUX_BUILD (default build/ci, else build/release), in a
# Wine prefix of its own, build/windows/bench-wineprefix (KALVORETH_BENCH_WINEPREFIX
# moves it). Not a test: CI does not run it.
set -euo pipefail
here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
root=$(cd -- "$here/../../.." && pwd)
runs=${1:-5}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [RUNS]" >&2; exit 2; }
secs=${IDLE_SECONDS:-60}
cd -- "$root"

exe=${KALVORETH_EXE:-$(find build/windows/src -name kalvoreth.exe -type f -print -quit 2>/dev/null || true)}
if [[ -z $exe ]]; then
    cmake --preset windows >/dev/null
    cmake --build --preset windows --target kalvoreth >/dev/null
    exe=$(find build/windows/src -name kalvoreth.exe -type f -print -quit)
fi
linux=${KALVORETH_LINUX_BUILD:-}
if [[ -z $linux ]]; then
    for d in build/ci build/release; do [[ -x $d/src/gui/qt/kalvoreth ]] && { linux=$d; break; }; done
fi
if [[ -z $linux ]]; then
    cmake --preset release >/dev/null && cmake --build --preset release --target kalvoreth >/dev/null
    linux=build/release
fi
echo "bench: $exe, $linux/src/gui/qt/kalvoreth"

work=$(mktemp -d "${TMPDIR:-/tmp}/kalvoreth-winbench.XXXXXX")
# shellcheck source=tests/bench/build.sh
source "$here/../build.sh"
bench_build_windows "$work"

# shellcheck source=scripts/xserver.sh
source scripts/xserver.sh
# A prefix of the benchmark's own (made once, like the tests'): the stand-in
# desktop shortcut below must not reach the tests, which expect none.
export KALVORETH_WINEPREFIX=${KALVORETH_BENCH_WINEPREFIX:-$root/build/windows/bench-wineprefix}
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
pids=()
finish() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    kal_wine_stop
    rm -rf -- "$wine_dir" "$work"
}
wine_dir=""
KAL_CLEANUP_EXTRA=finish
kal_cleanup_on_exit
kal_start_xvfb
export DISPLAY=$KAL_DISPLAY DBUS_SESSION_BUS_ADDRESS=disabled:
kal_start_tray_host "$KAL_DISPLAY"
kal_wine_start >/dev/null
wine_dir=$WINEPREFIX/drive_c/KalvorethBench
rm -rf -- "$wine_dir"
mkdir -p -- "$wine_dir"
cp -- "$work/bare.exe" "$work/template.exe" "$wine_dir/"

# Program folders: the Windows one inside the prefix, the Linux one with a
# private home whose desktop entry is in place. Both start without the reminder
# box of a missing desktop shortcut (which would be the first window to map):
# on Windows a file of the shortcut's name on the prefix's desktop is enough.
desktop_link() {
    local d
    for d in "$WINEPREFIX"/drive_c/users/*/Desktop; do
        [[ $d == */Public/Desktop ]] || : >"$d/kalvoreth.lnk"
    done
}
setup_windows() { # DIR
    desktop_link
    mkdir -p -- "$1"
    cp -- "$exe" "$1/kalvoreth.exe"
    scripts/make-settings.sh "$1" >/dev/null
    : >"$1/link_path.txt"
}
setup_linux() { # DIR
    mkdir -p -- "$1/home/Desktop" "$1/home/.config" "$1/run"
    chmod 700 "$1/run"
    cp -- "$linux/src/gui/qt/kalvoreth" "$1/"
    scripts/make-settings.sh "$1" >/dev/null
    : >"$1/link_path.txt"
    printf '[Desktop Entry]\nType=Application\nName=kalvoreth\nExec=%s/kalvoreth\n' "$1" >"$1/home/Desktop/kalvoreth.desktop"
}
linux_env() { # DIR CMD...
    local d=$1; shift
    (cd -- "$d" && HOME=$d/home XDG_CONFIG_HOME=$d/home/.config XDG_DATA_HOME=$d/home/.local/share \
        XDG_RUNTIME_DIR=$d/run exec "$@")
}
setup_windows "$wine_dir/start"; setup_windows "$wine_dir/shown"; setup_linux "$work/start"

# 1. Start-up and memory, alternating, after one discarded warm-up each.
measure() { # NAME -> appends "ms kB" to $work/NAME.txt
    case $1 in
    wine) (cd -- "$wine_dir/start" && "$work/mapwait" kalvoreth 2000 "$(command -v wine)" kalvoreth.exe) ;;
    bare) (cd -- "$wine_dir" && "$work/mapwait" bare 2000 "$(command -v wine)" bare.exe) ;;
    tmpl) (cd -- "$wine_dir" && "$work/mapwait" template 2000 "$(command -v wine)" template.exe) ;;
    linux) linux_env "$work/start" "$work/mapwait" kalvoreth 2000 ./kalvoreth ;;
    esac >>"$work/$1.txt"
}
# The Linux program runs apart: its tray icon, gone when it ends, keeps the tray
# host busy while the next program adds its own, which would count for that one.
for n in wine bare tmpl linux; do measure $n; : >"$work/$n.txt"; done
for ((i = 1; i <= runs; i++)); do
    for n in wine bare tmpl; do measure $n; done
    printf '.'
done
for ((i = 1; i <= runs; i++)); do measure linux; done
echo
median() { # FILE COLUMN
    cut -d' ' -f"$2" "$1" | sort -n | awk '{ v[NR] = $1 } END {
        if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
range() { # FILE COLUMN DIVISOR -> "min-max"
    cut -d' ' -f"$2" "$1" | sort -n | awk -v d="$3" 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.0f-%.0f", lo / d, hi / d }'
}
printf '%-34s %10s %12s %10s\n' "start-up, median of $runs" "window ms" "(range)" "RSS MB"
for n in wine bare tmpl linux; do
    case $n in
    wine) label="kalvoreth.exe (Wine)" ;; bare) label="bare dialog.exe (Wine)" ;;
    tmpl) label="its main window alone (Wine)" ;; linux) label="kalvoreth (Linux, Qt)" ;;
    esac
    printf '%-34s %10.0f %12s %10.1f\n' "$label" "$(median "$work/$n.txt" 1)" "($(range "$work/$n.txt" 1 1))" \
        "$(awk -v k="$(median "$work/$n.txt" 2)" 'BEGIN { print k / 1024 }')"
done

ratio=$(awk -v a="$(median "$work/wine.txt" 1)" -v b="$(median "$work/bare.txt" 1)" 'BEGIN { printf "%.2f", b ? a / b : 0 }')
printf 'start-up of kalvoreth.exe: %sx the bare dialog'"'"'s (target <= 1.1)%s\n' "$ratio" \
    "$(awk -v r="$ratio" 'BEGIN { if (r > 1.1) print "  MISSED" }')"
printf 'start-up of kalvoreth.exe: %sx its main window'"'"'s alone (what the program itself adds)\n' \
    "$(awk -v a="$(median "$work/wine.txt" 1)" -v b="$(median "$work/tmpl.txt" 1)" 'BEGIN { printf "%.2f", b ? a / b : 0 }')"

# 2. Idle seconds side by side, under a window manager: kalvoreth.exe shown and
# the bare dialog, with the wineserver they share. (Armed and minimised are
# measured alone, below; the Linux program's idle cost by tests/bench/idle/run.sh.)
kal_start_bg openbox openbox
sleep 1
start_wine() { (cd -- "$1" && exec wine "$2") </dev/null >/dev/null 2>&1 & pids+=($!); }
start_wine "$wine_dir/shown" kalvoreth.exe; pws=${pids[-1]}
start_wine "$wine_dir" bare.exe; pwb=${pids[-1]}
window_of() { # PID -> its visible top-level window
    local w
    for w in $(xdotool search --onlyvisible --pid "$1" --name '^kalvoreth$' 2>/dev/null); do echo "$w"; return; done
}
for ((i = 0; i < 100; i++)); do [[ -n $(window_of "$pws") ]] && break; sleep 0.1; done
sleep 2
# SET is the button at 11..55 x 122..136 of the 137 x 153 dialog units.
set_button() { # PID: clicks SET in that program's window
    local w wx wy ww wh
    w=$(window_of "$1")
    [[ -n $w ]] || { echo "bench: no window of $1" >&2; return; }
    # The windows open on top of each other: this one comes to the front first.
    xdotool windowactivate --sync "$w" 2>/dev/null || true
    sleep 0.5
    eval "$(xwininfo -id "$w" | awk '/Absolute upper-left X/{print "wx=" $NF} /Absolute upper-left Y/{print "wy=" $NF}
        /^  Width:/{print "ww=" $NF} /^  Height:/{print "wh=" $NF}')"
    [[ -n ${BENCH_DEBUG:-} ]] && echo "SET of $1 at $wx,$wy ${ww}x$wh" >&2
    xdotool mousemove $((wx + ww * 33 / 137)) $((wy + wh * 135 / 153)) click 1 mousemove 5 5
    [[ -z ${BENCH_DEBUG:-} ]] || import -window root "${TMPDIR:-/tmp}/kalvoreth-winbench-set-$1.png"
}
# A box that shows nonetheless (a fresh wineserver's prefix, say) is answered
# (Return to the focused box).
dismiss() { # PID: presses Return in every window of PID smaller than its main window
    local w main
    main=$(window_of "$1")
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        [[ $w == "$main" ]] && continue
        xdotool windowactivate --sync "$w" key Return 2>/dev/null || true
    done
}
dismiss "$pws"
sleep 1
state() { # PID -> "shown"/"hidden"
    if [[ -n $(window_of "$1") ]]; then echo shown; else echo hidden; fi
}
echo "windows: kalvoreth.exe $(state "$pws")"
# (A process that ended meanwhile counts nothing.)
cpu_ms() { { cat /proc/"$1"/task/*/schedstat 2>/dev/null || true; } | awk '{t += $1} END {print int(t / 1000000)}'; }
wakes() { { cat /proc/"$1"/task/*/status 2>/dev/null || true; } | awk '/^voluntary_ctxt_switches/{n += $2} END {print n + 0}'; }
rss_mb() { awk '/^VmRSS/{printf "%.1f", $2 / 1024}' /proc/"$1"/status; }
# The wineserver of this prefix (others may run theirs on this machine).
wsrv=""
for p in $(pgrep -u "$(id -u)" wineserver); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && wsrv=$p
done
declare -A c0 v0
all=($pws $pwb ${wsrv:-})
for p in "${all[@]}"; do c0[$p]=$(cpu_ms "$p"); v0[$p]=$(wakes "$p"); done
sleep "$secs"
printf '%-34s %10s %12s %10s\n' "over $secs idle s" "CPU ms" "wake-ups/s" "RSS MB"
for p in "${all[@]}"; do
    case $p in
    "$pws") label="kalvoreth.exe (Wine), shown" ;; "$pwb") label="bare dialog.exe (Wine)" ;;
    *) label="wineserver (shared by the two)" ;;
    esac
    printf '%-34s %10d %12.1f %10s\n' "$label" $(($(cpu_ms "$p") - c0[$p])) \
        "$(awk -v a="${v0[$p]}" -v b="$(wakes "$p")" -v s="$secs" 'BEGIN { print (b - a) / s }')" "$(rss_mb "$p")"
done

# 3. Each Wine program alone, with a fresh wineserver of its own: what it costs
# the wineserver and the prefix's other processes shows beside Wine's own floor.
for p in $pws $pwb; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
alone=${ALONE_SECONDS:-60}
prefix_pids() { # the wineserver and every process of this prefix, "pid name" each
    local p
    for p in $(pgrep -u "$(id -u)"); do
        { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
            echo "$p $(cat "/proc/$p/comm" 2>/dev/null)"
    done
}
fresh_server() {
    kal_wine_stop
    local i
    for ((i = 0; i < 100; i++)); do [[ -z $(prefix_pids) ]] && break; sleep 0.1; done
    kal_wine_start >/dev/null
    sleep 5  # the prefix's services settle
}
# count_alone PROGRAM-PID: "program wineserver others", the wake-ups over $alone seconds
count_alone() {
    local list p before after ws
    list=$(prefix_pids)
    ws=$(awk '$2 ~ /^wineserver/ { print $1; exit }' <<<"$list")
    before=$(for p in $(cut -d' ' -f1 <<<"$list"); do echo "$p $(wakes "$p")"; done)
    sleep "$alone"
    # Only the processes that lived through the whole span count.
    after=$(for p in $(cut -d' ' -f1 <<<"$list"); do [[ -d /proc/$p ]] && echo "$p $(wakes "$p")"; done)
    awk -v prog="$1" -v ws="$ws" 'NR == FNR { n[$1] = $2; next } ($1 in n) {
            d = $2 - n[$1]; if ($1 == prog) pr += d; else if ($1 == ws) sv += d; else ot += d }
        END { printf "%d %d %d\n", pr, sv, ot }' <(echo "$before") <(echo "$after")
}
declare -A alone_of
for v in floor bare shown minimised armed; do
    fresh_server
    prog=0
    case $v in
    bare) start_wine "$wine_dir" bare.exe; prog=${pids[-1]} ;;
    shown | minimised | armed)
        setup_windows "$wine_dir/alone-$v"
        start_wine "$wine_dir/alone-$v" kalvoreth.exe; prog=${pids[-1]}
        for ((i = 0; i < 200; i++)); do [[ -n $(window_of "$prog") ]] && break; sleep 0.1; done
        sleep 2
        dismiss "$prog"
        sleep 1
        case $v in
        minimised) w=$(window_of "$prog"); [[ -n $w ]] && xdotool windowminimize "$w" ;;
        armed) set_button "$prog" ;;
        esac
        ;;
    esac
    sleep 3
    [[ $v == floor || $v == bare ]] || echo "alone: kalvoreth.exe $v: window $(state "$prog")"
    alone_of[$v]=$(count_alone "$prog")
    [[ $prog == 0 ]] || { kill "$prog" 2>/dev/null || true; wait "$prog" 2>/dev/null || true; }
done
printf '%-34s %12s %12s %12s %12s\n' "alone, wake-ups/s over $alone s" "program" "wineserver+" "others+" "all+"
read -r _ fsv fot <<<"${alone_of[floor]}"
printf '%-34s %12s %12.2f %12.2f %12s\n' "nothing (Wine's floor)" "-" "$(awk -v a="$fsv" -v s="$alone" 'BEGIN { print a / s }')" \
    "$(awk -v a="$fot" -v s="$alone" 'BEGIN { print a / s }')" "(absolute)"
bare_sv=0
for v in bare shown minimised armed; do
    read -r pr sv ot <<<"${alone_of[$v]}"
    line=$(awk -v pr="$pr" -v sv="$sv" -v ot="$ot" -v fsv="$fsv" -v fot="$fot" -v s="$alone" \
        'BEGIN { printf "%12.2f %12.2f %12.2f %12.2f", pr / s, (sv - fsv) / s, (ot - fot) / s, (pr + sv - fsv + ot - fot) / s }')
    [[ $v == bare ]] && bare_sv=$(awk -v sv="$sv" -v fsv="$fsv" -v s="$alone" 'BEGIN { print (sv - fsv) / s }')
    verdict=""
    case $v in
    shown) verdict=$(awk -v pr="$pr" -v sv="$sv" -v fsv="$fsv" -v s="$alone" -v b="$bare_sv" \
        'BEGIN { if (pr / s > 5 || (sv - fsv) / s > b) print "  MISSED (<= 5/s, wineserver <= the bare dialog'"'"'s)" }') ;;
    minimised | armed) verdict=$(awk -v pr="$pr" -v sv="$sv" -v ot="$ot" -v fsv="$fsv" -v fot="$fot" -v s="$alone" \
        'BEGIN { if ((pr + sv - fsv + ot - fot) / s > 0.1) print "  MISSED (<= 0.1/s beyond the floor)" }') ;;
    esac
    case $v in bare) label="bare dialog.exe" ;; *) label="kalvoreth.exe, $v" ;; esac
    printf '%-34s %s%s\n' "$label" "$line" "$verdict"
done
