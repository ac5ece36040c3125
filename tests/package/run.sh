#!/usr/bin/env bash
# The two packages as users get them: the Debian package (tests/package/deb.sh:
# lintian, the desktop files, installed, started from a fresh home, removed)
# and the Windows zip (tests/package/zip.sh: the files, their sums, the
# version resources, the readme). Makes both from the current builds first.
#
#   tests/package/run.sh
#
# Run by scripts/test.sh after the Windows suite; the exit status is 1 when
# either check fails.
set -uo pipefail

here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
status=0
results=()
for check in deb zip; do
    start=$SECONDS
    if bash "$here/$check.sh"; then
        results+=("$check passed ($((SECONDS - start)) s)")
    else
        results+=("$check FAILED ($((SECONDS - start)) s)")
        status=1
    fi
done
echo "package checks: ${results[*]}"
exit "$status"
