#!/usr/bin/env bash
# Idle cost of the program, side by side with a bare Qt app running a 100 ms
# timer, and the program's cost during a 20-second wheel wait.
#   tests/bench/idle/run.sh [BUILD_DIR]      (default build/release; builds it when missing)
#   IDLE_SECONDS=N to measure other than 60 idle seconds.
# Prints: instructions per tick (callgrind); CPU ms and wake-ups per second (voluntary
# context switches of all threads) over the idle seconds for the bare app and for the
# program with its window shown, minimised, and armed in the tray, and with its window shown on
# a second display that has no tray; CPU ms and wake-ups
# of the program during a 20 s wheel wait, in which its window stays painted.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${1:-$root/build/release}
if [ ! -x "$build/src/gui/qt/kalvoreth" ]; then
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release >/dev/null)
fi
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The bare app, built with the same compiler and flags as a release build.
# shellcheck source=tests/bench/build.sh
source "$here/../build.sh"
bench_build_idle "$work"

disp=:$((70 + RANDOM % 100))
Xvfb "$disp" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 50); do DISPLAY=$disp xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
# A second display, a desktop with no tray at all.
notray_disp=:$((170 + RANDOM % 100))
Xvfb "$notray_disp" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 50); do DISPLAY=$notray_disp xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$disp DBUS_SESSION_BUS_ADDRESS=disabled: XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$work/run"

# A program folder with its settings, a list, and the desktop entry it expects.
setup() {  # setup DIR LIST
  mkdir -p "$1/home/Desktop" "$1/home/.config"
  cp "$build/src/gui/qt/kalvoreth" "$1/"
  "$root/scripts/make-settings.sh" "$1" >/dev/null
  printf '%b' "$2" > "$1/link_path.txt"
  printf '[Desktop Entry]\nType=Application\nName=kalvoreth\nExec=%s/kalvoreth\n' "$1" > "$1/home/Desktop/kalvoreth.desktop"
}
cpu_ms() {  # time on a CPU of all threads of PID, in ms
  cat /proc/"$1"/task/*/schedstat | awk '{t += $1} END {print int(t / 1000000)}'
}
threads() {  # "tid voluntary-context-switches" of each thread of PID: each switch is a sleep, then a wake-up
  local t
  for t in /proc/"$1"/task/*; do echo "${t##*/} $(awk '/^voluntary_ctxt_switches/{print $2}' "$t/status")"; done
}
wakeups() {  # wakeups BEFORE AFTER [TID]: the wake-ups between two `threads` lists, of all threads or of
  # thread TID (threads that ended meanwhile are lost)
  awk -v only="${3:-}" 'NR == FNR {a[$1] = $2; next} only == "" || $1 == only {n += $2 - ($1 in a ? a[$1] : 0)}
    END {print n + 0}' <(echo "$1") <(echo "$2")
}
secs=${IDLE_SECONDS:-60}
run_in() {  # run_in DIR CMD...: starts CMD in DIR with a private home, prints the pid
  local dir=$1; shift
  (cd "$dir" && HOME=$dir/home XDG_CONFIG_HOME=$dir/home/.config exec "$@" >/dev/null 2>&1) &
  echo $!
}

# 1. Instructions per idle tick.
setup "$work/cg" ''
(cd "$work/cg" && HOME=$work/cg/home XDG_CONFIG_HOME=$work/cg/home/.config timeout -s INT 25 \
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" --toggle-collect='kal::CKalvorethDlg::OnTimer()' \
  ./kalvoreth >/dev/null 2>&1) || true
# Only OnTimer and what it calls is counted; the arcs into it give the number of ticks.
tick_ir=$(awk '/^summary:/{print $2}' "$work/cg.out")
# Names are written once, then only as "(id)": find the id, then every arc into it.
tick_calls=$(awk 'match($0, /^c?fn=\(([0-9]+)\) kal::CKalvorethDlg::OnTimer\(\)/) {id = substr($0, index($0, "(") + 1); sub(/\).*/, "", id)}
  id != "" && $0 ~ "^cfn=\\(" id "\\)" {getline; split($1, a, "="); n += a[2]} END {print n + 0}' "$work/cg.out")

# 2. 60 idle seconds, side by side, under a window manager with a tray host: the
# bare app, and three copies of the program: its window shown, its window
# minimised (not armed), and armed in the tray by SET (a 30-minute countdown);
# and a fourth copy, its window shown, on the display without a tray.
openbox >/dev/null 2>&1 & pids+=($!)
trayer --edge top --align right --widthtype pixel --width 120 --height 24 --SetDockType true --expand false \
  >/dev/null 2>&1 & pids+=($!)
sleep 1
for v in shown hidden armed notray; do setup "$work/$v" ''; done
ps=$(run_in "$work/shown" ./kalvoreth); pids+=($ps)
ph=$(run_in "$work/hidden" ./kalvoreth); pids+=($ph)
pa=$(run_in "$work/armed" ./kalvoreth); pids+=($pa)
pn=$(DISPLAY=$notray_disp run_in "$work/notray" ./kalvoreth); pids+=($pn)
pb=$(run_in "$work" ./bare); pids+=($pb)
pc=$(run_in "$work" ./bare_clock); pids+=($pc)
sleep 3
window_of() {  # the visible top-level window of PID
  local w
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do echo "$w"; return; done
}
wh=$(window_of "$ph"); wa=$(window_of "$pa")
xdotool windowminimize "$wh"
# SET: the button sits 11..55 x 122..136 dialog units into the window.
eval "$(xwininfo -id "$wa" | awk '/Absolute upper-left X/{print "wx=" $NF} /Absolute upper-left Y/{print "wy=" $NF}')"
xdotool mousemove $((wx + 35)) $((wy + 205)) click 1 mousemove 5 5
sleep 3
hidden_state=$(xwininfo -id "$wh" | awk '/Map State/{print $NF}')
armed_state=$(xwininfo -id "$wa" | awk '/Map State/{print $NF}')
declare -A c0 v0
for p in $ps $ph $pa $pn $pb $pc; do c0[$p]=$(cpu_ms "$p"); v0[$p]=$(threads "$p"); done
sleep "$secs"
declare -A c1 v1
for p in $ps $ph $pa $pn $pb $pc; do c1[$p]=$(cpu_ms "$p"); v1[$p]=$(threads "$p"); done
kill $ps $ph $pa $pn $pb $pc; wait $ps $ph $pa $pn $pb $pc 2>/dev/null || true

# 3. A 20-second wheel wait: an item 5 s ahead followed by a wheel line, C020.
mkdir -p "$work/wheel/home/.local/share/applications"
printf '#!/bin/sh\nexit 0\n' > "$work/wheel/noop.sh"; chmod +x "$work/wheel/noop.sh"
printf '[Desktop Entry]\nType=Application\nName=noop\nExec=%s %%f\nMimeType=text/plain;\n' "$work/wheel/noop.sh" \
  > "$work/wheel/home/.local/share/applications/noop.desktop"
mkdir -p "$work/wheel/home/.config"
printf '[Default Applications]\ntext/plain=noop.desktop\n' > "$work/wheel/home/.config/mimeapps.list"
echo hello > "$work/wheel/doc.txt"
# The program holds timed lines for ten seconds after an ordinary start.
t1=$(date -d '+14 seconds' +%H:%M:%S); t2=$(date -d '+16 seconds' +%H:%M:%S)
setup "$work/wheel" "C020\r\n$work/wheel/doc.txt $t1\r\nW001d $t2"
p3=$(cd "$work/wheel" && HOME=$work/wheel/home XDG_CONFIG_HOME=$work/wheel/home/.config \
  XDG_DATA_HOME=$work/wheel/home/.local/share exec ./kalvoreth >/dev/null 2>&1 & echo $!); pids+=($p3)
# The launch itself (at +14 s) is not part of the wait: count from +15 s to the end
# of the wait at +34 s.
sleep 15
w1=$(cpu_ms "$p3"); x1=$(threads "$p3")
sleep 19
w2=$(cpu_ms "$p3"); x2=$(threads "$p3")

printf 'tick (callgrind, window shown): %d instructions per tick (%d ticks, %d instructions)\n' \
  $((tick_ir / (tick_calls > 0 ? tick_calls : 1))) "$tick_calls" "$tick_ir"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2f", (b ? a / b : 0)}'; }
rate() { awk -v n="$1" -v s="$secs" 'BEGIN{printf "%.3f", n / s}'; }
printf 'over %d idle seconds, side by side (CPU is noisy on a shared machine; wake-ups are not):\n' "$secs"
printf '  %-44s %8s %8s %11s %12s\n' '' 'CPU ms' 'vs bare' 'wake-ups/s' '(main thread)'
line() {
  printf '  %-44s %8d %8s %11s %12s\n' "$1" $((c1[$2] - c0[$2])) "$(ratio $((c1[$2] - c0[$2])) $((c1[$pb] - c0[$pb])))" \
    "$(rate "$(wakeups "${v0[$2]}" "${v1[$2]}")")" "$(rate "$(wakeups "${v0[$2]}" "${v1[$2]}" "$2")")"
}
line 'bare Qt app, 100 ms timer' "$pb"
line 'bare Qt app showing a clock' "$pc"
line 'kalvoreth, window shown' "$ps"
line "kalvoreth, minimised ($hidden_state)" "$ph"
line "kalvoreth, armed in the tray ($armed_state)" "$pa"
line 'kalvoreth, window shown, no tray' "$pn"
printf 'during a 20 s wheel wait (19 s of it, after the launch, up to the click and wheel): CPU %d ms, %s wake-ups/s\n' \
  $((w2 - w1)) "$(awk -v n="$(wakeups "$x1" "$x2")" 'BEGIN{printf "%.2f", n / 19}')"
