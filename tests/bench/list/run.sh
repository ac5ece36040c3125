#!/usr/bin/env bash
# List benchmark: the timed-list load and a list run's parse + rewrite on a
# generated 15,000-line list at the size limit.
#
#   tests/bench/list/run.sh [benchmark options]
#
# Builds in release under $KALVORETH_BENCH_DIR/list (default build/bench/list)
# and prints:
#   speed   each reader's median time as a ratio to reading the same bytes and
#           splitting them into lines with plain code, in the same run
#           (target <= 3);
#   memory  the extra peak memory of a run's parse + rewrite against the file
#           size (target <= 3 x).
# Exits 3 when a target is missed. Not a test: CI does not run it.
set -euo pipefail

here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
root=$(cd -- "$here/../../.." && pwd)
out=${KALVORETH_BENCH_DIR:-$root/build/bench}/list
mkdir -p -- "$out"

echo "bench: building in $out"
# shellcheck source=tests/bench/build.sh
source "$here/../build.sh"
bench_build_list "$out"

status=0
echo
echo "== speed"
"$out/list_bench" --benchmark_enable_random_interleaving=true "$@" || status=$?
echo
echo "== memory"
"$out/list_memory" || status=$?
exit "$status"
