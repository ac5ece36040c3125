#!/usr/bin/env bash
# Builds GoogleTest for MinGW-w64 from Debian's source package (googletest,
# in /usr/src/googletest) and installs it into the project's MinGW prefix,
# where the Windows build's find_package(GTest) finds it. Done once: a
# second run with the library in place does nothing.
#
#   scripts/mingw-gtest.sh [PREFIX]     (default: build/mingw-prefix)
set -euo pipefail

root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)
prefix=${1:-$root/build/mingw-prefix}
source_dir=/usr/src/googletest
work=$root/build/mingw-deps/googletest

if [[ -f $prefix/lib/cmake/GTest/GTestConfig.cmake ]]; then
    exit 0
fi
if [[ ! -f $source_dir/CMakeLists.txt ]]; then
    echo "mingw-gtest: $source_dir is missing; install the googletest package (scripts/deps.sh test)" >&2
    exit 1
fi

echo "mingw-gtest: building GoogleTest for MinGW into $prefix"
cmake -S "$source_dir" -B "$work" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DKALVORETH_MINGW_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON >/dev/null
cmake --build "$work" -j2 >/dev/null
cmake --install "$work" >/dev/null
rm -rf -- "$work"
