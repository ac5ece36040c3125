#!/usr/bin/env bash
# Installs the Debian packages that Kalvoreth needs, only the missing ones.
#
#   scripts/deps.sh run        to build the program and run it on a desktop
#   scripts/deps.sh headless   the same, plus a virtual X server and a tray
#                              host, to run it on a machine without a display
#   scripts/deps.sh test       everything the tests need (the Windows cross
#                              build and Wine, Weston, the sanitizers, the
#                              package checks)
#   scripts/deps.sh analyse    the same as run, plus the static analysers
#   scripts/deps.sh package    the same as run, plus what makes the Debian
#                              package (scripts/package-linux.sh)
#   scripts/deps.sh --list SET prints the packages of SET, one a line
#
# Needs root for the install; uses sudo when not root. When everything is
# present, apt is not touched at all.
set -euo pipefail

run_packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libglib2.0-dev libx11-dev libxcb1-dev libxtst-dev
    fonts-ipafont-gothic qt6-translations-l10n qt6-wayland
)
headless_packages=(xvfb x11-utils trayer)
test_packages=(
    libgtest-dev libbenchmark-dev xauth
    xdotool imagemagick openbox
    python3-dbusmock dbus dbus-x11 xterm valgrind tzdata libglib2.0-bin strace
    g++-mingw-w64-x86-64-posix googletest wine64 wine fonts-wine
    clang-14 libclang-rt-14-dev
    weston xwayland haskell-gtk-sni-tray-utils
    dpkg-dev lintian desktop-file-utils appstream zip unzip icoutils faketime
)
analyse_packages=(clang-tidy-14 cppcheck)
package_packages=(dpkg-dev)

usage() {
    echo "usage: $0 [--list] run|headless|test|analyse|package" >&2
    exit 2
}

list=false
if [[ ${1:-} == --list ]]; then
    list=true
    shift
fi
[[ $# -eq 1 ]] || usage
case $1 in
run) wanted=("${run_packages[@]}") ;;
headless) wanted=("${run_packages[@]}" "${headless_packages[@]}") ;;
test) wanted=("${run_packages[@]}" "${headless_packages[@]}" "${test_packages[@]}") ;;
analyse) wanted=("${run_packages[@]}" "${analyse_packages[@]}") ;;
package) wanted=("${run_packages[@]}" "${package_packages[@]}") ;;
*) usage ;;
esac
if $list; then
    printf '%s\n' "${wanted[@]}"
    exit 0
fi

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
