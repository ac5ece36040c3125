#!/usr/bin/env bash
# Idle cost of the program, side by side with a bare Qt app running a 100 ms
# timer, and the program's CPU time during a 20-second wheel wait.
#   tests/bench/idle/run.sh [BUILD_DIR]      (default build/release; builds it when missing)
# Prints: instructions per idle tick (callgrind), CPU ms over 60 idle seconds for
# both programs and their ratio, CPU ms of the program during a 20 s wheel wait.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${1:-$root/build/release}
if [ ! -x "$build/src/gui/kalvoreth" ]; then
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
g++ -std=c++20 -O2 -fPIC "$here/bare_timer.cpp" -o "$work/bare" $(pkg-config --cflags --libs Qt6Widgets)
g++ -std=c++20 -O2 -fPIC "$here/bare_clock.cpp" -o "$work/bare_clock" $(pkg-config --cflags --libs Qt6Widgets)

disp=:$((70 + RANDOM % 100))
Xvfb "$disp" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 50); do DISPLAY=$disp xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$disp DBUS_SESSION_BUS_ADDRESS=disabled: XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$work/run"

# A program folder with its settings, a list, and the desktop entry it expects.
setup() {  # setup DIR LIST
  mkdir -p "$1/home/Desktop" "$1/home/.config"
  cp "$build/src/gui/kalvoreth" "$1/"
  "$root/scripts/make-settings.sh" "$1" >/dev/null
  printf '%b' "$2" > "$1/link_path.txt"
  printf '[Desktop Entry]\nType=Application\nName=kalvoreth\nExec=%s/kalvoreth\n' "$1" > "$1/home/Desktop/kalvoreth.desktop"
}
cpu_ms() {  # time on a CPU of all threads of PID, in ms
  cat /proc/"$1"/task/*/schedstat | awk '{t += $1} END {print int(t / 1000000)}'
}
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

# 2. 60 idle seconds, side by side: the window shown, then hidden in the tray by SET.
trayer --edge top --align right --widthtype pixel --width 120 --height 24 --SetDockType true --expand false \
  >/dev/null 2>&1 & pids+=($!)
setup "$work/idle" ''
p1=$(run_in "$work/idle" ./kalvoreth); pids+=($p1)
p2=$(run_in "$work" ./bare); pids+=($p2)
p4=$(run_in "$work" ./bare_clock); pids+=($p4)
sleep 3
a1=$(cpu_ms "$p1"); a2=$(cpu_ms "$p2"); a4=$(cpu_ms "$p4")
sleep 60
b1=$(cpu_ms "$p1"); b2=$(cpu_ms "$p2"); b4=$(cpu_ms "$p4")
# SET: the button sits 11..55 x 122..136 dialog units into the window.
win=$(xdotool search --name '^kalvoreth$' | head -1)
eval "$(xwininfo -id "$win" | awk '/Absolute upper-left X/{print "wx=" $NF} /Absolute upper-left Y/{print "wy=" $NF}')"
xdotool mousemove $((wx + 35)) $((wy + 205)) click 1
sleep 2
h1=$(cpu_ms "$p1"); h2=$(cpu_ms "$p2")
sleep 60
i1=$(cpu_ms "$p1"); i2=$(cpu_ms "$p2")
mapped=$(xwininfo -id "$win" | awk '/Map State/{print $NF}')
kill "$p1" "$p2" "$p4"; wait "$p1" "$p2" "$p4" 2>/dev/null || true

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
w1=$(cpu_ms "$p3")
sleep 19
w2=$(cpu_ms "$p3")

printf 'idle tick (callgrind): %d instructions per tick (%d ticks, %d instructions)\n' \
  $((tick_ir / (tick_calls > 0 ? tick_calls : 1))) "$tick_calls" "$tick_ir"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2f", (b ? a / b : 0)}'; }
printf 'idle CPU over 60 s, window shown: kalvoreth %d ms, bare Qt app %d ms (ratio %s), bare app showing a clock %d ms (ratio %s)\n' \
  $((b1 - a1)) $((b2 - a2)) "$(ratio $((b1 - a1)) $((b2 - a2)))" $((b4 - a4)) "$(ratio $((b1 - a1)) $((b4 - a4)))"
printf 'idle CPU over 60 s, in the tray (window %s): kalvoreth %d ms, bare Qt app %d ms, ratio %s\n' \
  "$mapped" $((i1 - h1)) $((i2 - h2)) "$(ratio $((i1 - h1)) $((i2 - h2)))"
printf 'CPU during a 20 s wheel wait (19 s of it, after the launch, up to the click and wheel): %d ms\n' $((w2 - w1))
