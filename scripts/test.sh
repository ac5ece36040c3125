#!/usr/bin/env bash
# Builds Kalvoreth with its tests and runs every test: the Linux suite; the
# core, the command line and their tests again under AddressSanitizer and
# UBSan (preset asan: any report fails); each fuzz target for a short smoke
# run from its seeds (tests/fuzz/run.sh --smoke; run.sh --time runs them
# long); the Debian package and the Windows zip (tests/package); then the
# Windows suite (the Windows programs cross-built and run under Wine).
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
cmake --preset asan
cmake --build --preset asan
# Every benchmark builds (they are not run here: they measure, they do not test).
tests/bench/build.sh "$root/build/bench"

# shellcheck source=scripts/xserver.sh
source scripts/xserver.sh
kal_cleanup_on_exit

kal_start_xvfb
export DISPLAY=$KAL_DISPLAY
# No session bus: a Qt program must not start a stray one that outlives the run.
export DBUS_SESSION_BUS_ADDRESS=disabled:
echo "test: virtual X server on $DISPLAY"

status=0
second_try=""
# ctest_twice BUILD_DIR CTEST_ARGS...: runs the tests; a failed test is run
# once more on its own, and the run fails when it fails again. The end-to-end
# tests share one X server and real tray hosts, and a Wine start can fail on a
# loaded machine; the tests that pass only on the second try are named at the
# end: each is a fault to look for.
ctest_twice() {
    local build=$1 failed_log first_failed still_failed name result=0
    shift
    ctest "$@" && return 0
    failed_log=$build/Testing/Temporary/LastTestsFailed.log
    first_failed=$(sed -n 's/^[0-9]*://p' "$failed_log" 2>/dev/null || true)
    echo "test: the failed tests once more"
    ctest "$@" --rerun-failed --output-on-failure || result=$?
    still_failed=$( ((result == 0)) || sed -n 's/^[0-9]*://p' "$failed_log" 2>/dev/null || true)
    for name in $first_failed; do
        grep -qxF -- "$name" <<<"$still_failed" || second_try+="${second_try:+ }$name"
    done
    return "$result"
}
# A test that hangs is stopped after 5 minutes (tests may set their own TIMEOUT).
ctest_twice build/ci --preset ci --timeout 300 || status=$?
echo "test: the core and the command line under the sanitizers"
UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan --timeout 300 || status=$?
echo "test: fuzz smoke run"
tests/fuzz/run.sh --smoke || status=$?
# The packages as users get them (tests/package): the .deb made from the
# release build, checked, installed, started and removed; the Windows zip made
# (its two programs cross-built) and checked.
echo "test: packages"
tests/package/run.sh || status=$?

# The Windows programs, cross-built with MinGW-w64 and tested under Wine in a
# private prefix with one persistent wineserver, on the same X server.
echo "test: Windows suite"
cmake --preset windows
cmake --build --preset windows
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
KAL_CLEANUP_EXTRA=kal_wine_stop
kal_wine_start
ctest_twice build/windows --preset windows -j2 || status=$?
[[ -z $second_try ]] || echo "test: passed only on the second try: $second_try"
exit "$status"
