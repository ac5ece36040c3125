#!/usr/bin/env bash
# Makes the Debian package of Kalvoreth from the release build:
# build/kalvoreth_<version>_<arch>.deb, the version from CMake's project().
#
#   scripts/package-linux.sh [DEB]
#
# The files and where they go are CMake's install rules (cmake/Packaging.cmake);
# this script adds what a Debian package carries besides: the compressed
# manual pages and documents, the copyright file, the control file with the
# dependencies that dpkg-shlibdeps reads from the programs, and the md5sums.
# Installs what is missing first (scripts/deps.sh package). Prints the
# package's path.
set -euo pipefail

root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)
cd -- "$root"
umask 022

scripts/deps.sh package >&2

# Debian's hardening flags (stack protector, fortified calls, full RELRO,
# immediate binding); the release build keeps them from then on.
# No -g: the release build that scripts/run.sh installs stays without
# debugging data.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags=" $(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) "
cxxflags=${cxxflags// -g / }
cmake --preset release \
    -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build --preset release >/dev/null
build=$root/build/release

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
if [[ ! $version =~ ^[0-9]+(\.[0-9]+)*$ ]]; then
    echo "package-linux: no version in $build/CMakeCache.txt" >&2
    exit 1
fi
changelog_version=$(sed -n '1s/^kalvoreth (\([^)]*\)).*/\1/p' resources/linux/changelog)
if [[ $changelog_version != "$version" ]]; then
    echo "package-linux: resources/linux/changelog starts with $changelog_version, the project is $version:" >&2
    echo "package-linux: add an entry for $version at its top" >&2
    exit 1
fi
arch=$(dpkg --print-architecture)
deb=$(realpath -m -- "${1:-$root/build/kalvoreth_${version}_${arch}.deb}")

stage=$(mktemp -d)
trap 'rm -rf -- "$stage"' EXIT
pkg=$stage/kalvoreth
DESTDIR=$pkg cmake --install "$build" --prefix /usr >/dev/null

lib=$pkg/usr/lib/kalvoreth
strip --strip-unneeded --remove-section=.comment --remove-section=.note -- "$lib/kalvoreth" "$lib/kalvoreth-list"
# Scripts started by path name their interpreter directly.
sed -i '1s|^#!/usr/bin/env bash$|#!/bin/bash|' -- "$lib"/*.sh

doc=$pkg/usr/share/doc/kalvoreth
mkdir -p -- "$doc"
cp -- resources/linux/copyright "$doc/copyright"
gzip -9n <resources/linux/changelog >"$doc/changelog.gz"
gzip -9n <README.md >"$doc/README.md.gz"
gzip -9n -- "$pkg"/usr/share/man/man1/*.1

# Every file and folder dated at the last commit, so that the same sources
# make the same package.
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
find "$pkg" -exec touch --no-dereference --date="@$epoch" {} +
find "$pkg" -type d -exec chmod 755 {} +
find "$pkg" -type f -exec chmod go-w {} +

# dpkg-shlibdeps wants a debian/control to read; one with this package only.
mkdir -p -- "$stage/debian" "$pkg/DEBIAN"
printf 'Source: kalvoreth\n\nPackage: kalvoreth\nArchitecture: any\n' >"$stage/debian/control"
shlibs=$(cd -- "$stage" && dpkg-shlibdeps -O -e"kalvoreth/usr/lib/kalvoreth/kalvoreth" \
    -e"kalvoreth/usr/lib/kalvoreth/kalvoreth-list" 2>"$stage/shlibdeps.log") || {
    cat -- "$stage/shlibdeps.log" >&2
    exit 1
}
depends=${shlibs#shlibs:Depends=}
size=$(du -sk --exclude=DEBIAN -- "$pkg" | cut -f1)

cat >"$pkg/DEBIAN/control" <<CONTROL
Package: kalvoreth
Version: $version
Architecture: $arch
Maintainer: Kalvoreth maintainers <maintainers@users.noreply.c-seed-3e5329b3.example>
Installed-Size: $size
Depends: $depends, fonts-ipafont-gothic | fonts-japanese-gothic
Recommends: qt6-translations-l10n, qt6-wayland
Section: utils
Priority: optional
Description: power-off timer and link-list launcher in the tray
 Kalvoreth is a small tray utility with a Japanese interface. It switches
 the PC off, or hibernates it, at a time you choose (a countdown or a set
 time, with a prompt to extend before), opens the documents, folders, web
 pages and programs of a plain text list, and can start together with the
 PC.
 .
 The kalvoreth command keeps the program with its settings and its list in
 one folder of the user's, ~/.local/share/kalvoreth; kalvoreth-list shows
 and edits what the list will do from the command line.
CONTROL
(cd -- "$pkg" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z |
    xargs -0 md5sum) >"$stage/md5sums"
mv -- "$stage/md5sums" "$pkg/DEBIAN/md5sums"
chmod 644 -- "$pkg/DEBIAN/control" "$pkg/DEBIAN/md5sums"
touch --date="@$epoch" -- "$pkg/DEBIAN" "$pkg/DEBIAN/control" "$pkg/DEBIAN/md5sums"

mkdir -p -- "$(dirname -- "$deb")"
SOURCE_DATE_EPOCH=$epoch dpkg-deb --root-owner-group -Zxz --build "$pkg" "$deb" >/dev/null
echo "$deb"
