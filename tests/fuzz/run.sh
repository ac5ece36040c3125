#!/usr/bin/env bash
# Builds the fuzz targets (preset fuzz) and runs them one after the other.
#
#   tests/fuzz/run.sh --smoke [TARGET...]       seeds plus a few runs each (CI)
#   tests/fuzz/run.sh --time SECONDS [TARGET...] each target that long
#   tests/fuzz/run.sh --runs N [TARGET...]       each target N runs
#
# Targets: linkrun timedlist settings comment slide waitfields plan (default: all).
# Long runs keep what they find in build/fuzz/corpus/<target> and start from it
# again next time, together with the seeds in tests/fuzz/seeds/<target>; the
# smoke run starts from the seeds only and keeps nothing. A crash, a property
# that does not hold or a sanitizer report is saved under
# build/fuzz/artifacts/<target>/; reproduce it with
#   build/fuzz/tests/fuzz/<target>_fuzz <file>
# Each run's log is build/fuzz/logs/<target>.log. The exit status is 1 when
# any target found something.
set -euo pipefail

root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/../.." && pwd)
cd -- "$root"

usage() {
    echo "usage: $0 --smoke | --time SECONDS | --runs N  [TARGET...]" >&2
    exit 2
}

all_targets=(linkrun timedlist settings comment slide waitfields plan)
smoke_runs=3000
mode=
limit=
case ${1:-} in
--smoke) mode=smoke; shift ;;
--time | --runs)
    [[ $# -ge 2 && $2 =~ ^[0-9]+$ ]] || usage
    mode=${1#--}; limit=$2; shift 2 ;;
*) usage ;;
esac
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
    [[ " ${all_targets[*]} " == *" $t "* ]] || { echo "fuzz: unknown target '$t'" >&2; usage; }
done

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

out=build/fuzz
mkdir -p "$out/logs"
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT

status=0
for t in "${targets[@]}"; do
    seeds=tests/fuzz/seeds/$t
    artifacts=$out/artifacts/$t/
    mkdir -p "$artifacts"
    args=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts")
    case $mode in
    smoke)
        corpus=$scratch/$t
        args+=(-runs="$smoke_runs" -seed=1) ;;
    time)
        corpus=$out/corpus/$t
        args+=(-max_total_time="$limit") ;;
    runs)
        corpus=$out/corpus/$t
        args+=(-runs="$limit") ;;
    esac
    mkdir -p "$corpus"
    log=$out/logs/$t.log
    start=$SECONDS
    if "$out/tests/fuzz/${t}_fuzz" "${args[@]}" "$corpus" "$seeds" >"$log" 2>&1; then
        result=ok
    else
        result=FOUND
        status=1
    fi
    # The last status line of libFuzzer: runs, coverage (cov: edges, ft: features), corpus.
    last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
    printf 'fuzz: %-10s %-5s %4ss  %s\n' "$t" "$result" $((SECONDS - start)) "$last"
    if [[ $result == FOUND ]]; then
        grep -E 'property does not hold|runtime error|ERROR: (AddressSanitizer|libFuzzer)|^artifact_prefix|Test unit written' "$log" | head -n 8 | sed 's/^/      /'
    fi
done
exit "$status"
