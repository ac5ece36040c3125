#!/usr/bin/env bash
# scripts/run.sh installs only what running needs (scripts/deps.sh):
#
# 1. on a display that answers it asks for the "run" set; without a display,
#    or with one that does not answer, for "headless" (run, a virtual X server
#    and a tray host), and for nothing more;
# 2. neither set holds Wine, MinGW-w64, Weston, the sanitizers' runtime or
#    the analysers; "headless" has the X server and the tray host, and "test"
#    holds all of "headless".
#
#   run_deps.sh PROGRAM MAKE_SETTINGS
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
repo=$(cd -- "$(dirname -- "$0")/../.." && pwd)

# ---- 1. the set run.sh asks for ----
# A copy of the scripts with a deps.sh that notes its arguments and fails,
# so that run.sh stops right there, before any build.
mkdir -p -- "$work/tree/scripts" "$work/tree/resources/linux"
cp -- "$repo/scripts/run.sh" "$repo/scripts/session.sh" "$repo/scripts/xserver.sh" "$work/tree/scripts/"
cp -- "$repo/resources/linux/kalvoreth-launcher.sh" "$work/tree/resources/linux/"
cat >"$work/tree/scripts/deps.sh" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$(dirname "$0")/../deps.log"
exit 3
STUB
chmod 755 -- "$work/tree/scripts/deps.sh"
asked() {  # asked ENV...: the deps.sh calls of one run.sh start with ENV
    rm -f -- "$work/tree/deps.log"
    env "$@" bash "$work/tree/scripts/run.sh" >/dev/null 2>&1 && fail "run.sh went on after deps.sh failed"
    cat -- "$work/tree/deps.log" 2>/dev/null
}
[[ $(asked DISPLAY="$DISPLAY") == run ]] || fail "on a display: deps.sh $(asked DISPLAY="$DISPLAY")"
[[ $(asked -u DISPLAY) == headless ]] || fail "without a display: deps.sh $(asked -u DISPLAY)"
# A display number that nothing serves.
[[ $(asked DISPLAY=:4321) == headless ]] || fail "on a dead display: deps.sh $(asked DISPLAY=:4321)"

# ---- 2. what the sets hold ----
list() { "$repo/scripts/deps.sh" --list "$1" || fail "deps.sh --list $1 failed"; }
for set in run headless; do
    for package in wine wine64 fonts-wine g++-mingw-w64-x86-64-posix weston xwayland \
        clang-14 libclang-rt-14-dev clang-tidy-14 cppcheck valgrind lintian libgtest-dev; do
        ! list "$set" | grep -qx -- "$package" || fail "the $set set holds $package"
    done
done
for package in cmake qt6-base-dev fonts-ipafont-gothic; do
    list run | grep -qx -- "$package" || fail "the run set lacks $package"
done
for package in xvfb trayer x11-utils; do
    list headless | grep -qx -- "$package" || fail "the headless set lacks $package"
    ! list run | grep -qx -- "$package" || fail "the run set holds $package"
done
for set in headless package; do
    missing=$(comm -23 <(list "$set" | sort) <(list test | sort))
    [[ -z $missing ]] || fail "the test set lacks $missing of the $set set"
done
echo "PASS: run.sh asks for the run set on a display and the headless set without one"
