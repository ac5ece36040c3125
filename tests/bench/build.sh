#!/usr/bin/env bash
# Builds every benchmark's programs without running them.
#
#   tests/bench/build.sh [OUT]     (default $KALVORETH_BENCH_DIR, else build/bench)
#
# Each benchmark script sources this file and builds with the same function, so
# what CI builds here is what the benchmarks run:
#   bench_build_bare OUT      tests/bench: the bare Qt tray app and mapwait (startup.sh)
#   bench_build_list OUT      tests/bench/list: the list benchmarks (list/run.sh)
#   bench_build_idle OUT      the bare Qt timer and clock apps (idle/run.sh)
#   bench_build_windows OUT   the bare Win32 dialog and mapwait (windows/run.sh);
#                             needs the MinGW-w64 cross compiler
# The Linux and Windows programs themselves come from the usual presets.
# Each function prints the build's output only when it fails.

bench_here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)

bench_quiet() { # LOG CMD...: runs CMD with its output in LOG, shown only on failure
    local log=$1; shift
    if ! "$@" >>"$log" 2>&1; then
        cat -- "$log" >&2
        return 1
    fi
}

bench_build_bare() { # OUT
    mkdir -p -- "$1"
    : >"$1/build.log"
    bench_quiet "$1/build.log" cmake -S "$bench_here" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release &&
        bench_quiet "$1/build.log" cmake --build "$1" -j2
}

bench_build_list() { # OUT
    mkdir -p -- "$1"
    : >"$1/build.log"
    bench_quiet "$1/build.log" cmake -S "$bench_here/list" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release &&
        bench_quiet "$1/build.log" cmake --build "$1" -j2
}

bench_build_idle() { # OUT -> OUT/bare, OUT/bare_clock
    mkdir -p -- "$1"
    : >"$1/build.log"
    local qt
    qt=$(pkg-config --cflags --libs Qt6Widgets) || return 1
    # shellcheck disable=SC2086 # the flags are words
    bench_quiet "$1/build.log" g++ -std=c++20 -O2 -fPIC "$bench_here/idle/bare_timer.cpp" -o "$1/bare" $qt &&
        bench_quiet "$1/build.log" g++ -std=c++20 -O2 -fPIC "$bench_here/idle/bare_clock.cpp" -o "$1/bare_clock" $qt
}

bench_build_windows() { # OUT -> OUT/bare.exe, OUT/template.exe, OUT/mapwait
    mkdir -p -- "$1"
    : >"$1/build.log"
    local src=$bench_here/../../src/gui/win32 res=$bench_here/../../resources/windows
    # The program's resources need a version; any will do here.
    {
        echo '#define KALVORETH_VERSION "0.0.0"'
        printf '#define KALVORETH_VERSION_%s 0\n' MAJOR MINOR PATCH TWEAK
    } >"$1/KalvorethVersion.h"
    bench_quiet "$1/build.log" x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -municode -mwindows -static \
        -o "$1/bare.exe" "$bench_here/windows/bare_dialog.cpp" &&
        bench_quiet "$1/build.log" x86_64-w64-mingw32-windres -c 65001 -I "$src" -I "$res" -I "$1" \
            "$src/kalvoreth.rc" -O coff -o "$1/template-res.o" &&
        bench_quiet "$1/build.log" x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -municode -mwindows -static \
            -DKAL_MAIN_TEMPLATE=102 -o "$1/template.exe" "$bench_here/windows/bare_dialog.cpp" "$1/template-res.o" \
            -lcomctl32 &&
        bench_quiet "$1/build.log" g++ -std=c++20 -O2 -o "$1/mapwait" "$bench_here/mapwait.cpp" -lX11
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    set -euo pipefail
    root=$(cd -- "$bench_here/../.." && pwd)
    out=${1:-${KALVORETH_BENCH_DIR:-$root/build/bench}}
    for b in bare list idle windows; do
        echo "bench: building $b in $out/$b"
        "bench_build_$b" "$out/$b"
    done
fi
