#!/bin/bash
# build.sh DIR [CMAKE OPTIONS...]: configures and builds the project in DIR,
# with CMAKE_BUILD_PARALLEL_LEVEL jobs (default: one per processor).
set -e
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=$1
shift
cmake -S "$root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" "$@" >/dev/null
cmake --build "$dir" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
