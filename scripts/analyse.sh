#!/usr/bin/env bash
# Static analysis of the program's sources: clang-tidy (checks in .clang-tidy)
# and cppcheck, on src/core, src/cli, src/platform/linux, src/platform/posix
# and src/gui/qt.
#
#   scripts/analyse.sh
#
# Installs what is missing first (scripts/deps.sh analyse). The compile
# commands come from a configure-only build tree, build/analyse. A finding
# that is not a fault is justified where it stands: NOLINT(check) with the
# reason, or a cppcheck inline suppression with the reason. The exit status
# is 1 when either tool reports anything.
set -euo pipefail

root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)
cd -- "$root"

scripts/deps.sh analyse
dirs=(src/core src/cli src/platform/linux src/platform/posix src/gui/qt)

cmake -S . -B build/analyse -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    -DKALVORETH_TESTS=OFF -DKALVORETH_GUI=ON >/dev/null

mapfile -t sources < <(find "${dirs[@]}" -name '*.cpp' | sort)
status=0

echo "analyse: clang-tidy on ${#sources[@]} files"
tidy_log=build/analyse/clang-tidy.log
# The Qt and GLib headers are not ours: only findings in src/ count.
run-clang-tidy-14 -quiet -j 2 -p build/analyse "${sources[@]/#/$root/}" >"$tidy_log" 2>&1 || true
# Findings only (no notes), without colours, each once (a header is seen from many files).
if sed 's/\x1b\[[0-9;]*m//g' "$tidy_log" | grep -E '^/.*: (warning|error): .*\[[a-z0-9.,-]+\]$' |
    sed "s|^$root/||" | sort -u >build/analyse/clang-tidy.findings && [[ -s build/analyse/clang-tidy.findings ]]; then
    cat build/analyse/clang-tidy.findings
    status=1
fi

echo "analyse: cppcheck"
includes=()
for d in "${dirs[@]}" src/gui/qt/dialogs; do includes+=(-I "$d"); done
if ! cppcheck --quiet --std=c++20 --language=c++ --enable=warning,performance,portability \
    --inline-suppr --error-exitcode=1 --suppress=missingIncludeSystem \
    --template='{file}:{line}: {severity}: {message} [{id}]' \
    -j 2 "${includes[@]}" "${dirs[@]}"; then
    status=1
fi

[[ $status -eq 0 ]] && echo "analyse: clean"
exit "$status"
