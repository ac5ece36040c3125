#!/usr/bin/env bash
# Installs the Debian packages that Kalvoreth needs, only the missing ones.
#
#   scripts/deps.sh run    to build and run the program
#   scripts/deps.sh test   the same, plus what the tests need
#   scripts/deps.sh analyse  the same as run, plus the static analysers
#
# Needs root for the install; uses sudo when not root. When everything is
# present, apt is not touched at all.
set -euo pipefail

run_packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libglib2.0-dev libx11-dev libxcb1-dev libxtst-dev
    libgtest-dev libbenchmark-dev fonts-ipafont-gothic
    qt6-translations-l10n qt6-wayland
)
test_packages=(
    xvfb xauth xdotool x11-utils imagemagick trayer openbox
    python3-dbusmock dbus dbus-x11 xterm valgrind tzdata libglib2.0-bin strace
    g++-mingw-w64-x86-64-posix googletest wine64 wine fonts-wine
    clang-14 libclang-rt-14-dev
    weston xwayland haskell-gtk-sni-tray-utils
    faketime
)
analyse_packages=(clang-tidy-14 cppcheck)

usage() {
    echo "usage: $0 run|test|analyse" >&2
    exit 2
}

[[ $# -eq 1 ]] || usage
case $1 in
run) wanted=("${run_packages[@]}") ;;
test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
analyse) wanted=("${run_packages[@]}" "${analyse_packages[@]}") ;;
*) usage ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "deps: this is not a Debian-based system; install these yourself:" >&2
    echo "  ${wanted[*]}" >&2
    exit 0
fi

missing=()
for package in "${wanted[@]}"; do
    # The second letter of the abbreviated status is 'i' for an installed package.
    status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)
    [[ ${status:1:1} == i ]] || missing+=("$package")
done

if [[ ${#missing[@]} -eq 0 ]]; then
    echo "deps: all ${#wanted[@]} packages for '$1' are installed"
    exit 0
fi

echo "deps: installing ${missing[*]}"
as_root=()
if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null 2>&1; then
        as_root=(sudo)
    else
        echo "deps: not root and no sudo; install these as root: ${missing[*]}" >&2
        exit 1
    fi
fi

"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
