#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's private prefix; the
# cross build's test emulator.
#
#   scripts/wine-run.sh PROGRAM.exe [ARGUMENTS...]
#
# The prefix is made and its wineserver started by scripts/wine-env.sh.
set -euo pipefail
root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/wine-env.sh
source "$root/scripts/wine-env.sh"
kal_wine_environment
exec wine "$@"
