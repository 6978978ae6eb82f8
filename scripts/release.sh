#!/bin/bash
# release.sh [BUILD_DIR [CMAKE OPTIONS...]]: installs what is missing, configures
# BUILD_DIR (default build/) as the test command's plain build (OPTIONS after
# its own, so they win), makes the release there (the CMake target "release":
# vy_bio.dll and biohost.exe and nothing else are built for it) and copies it
# into the checkout's dist/: vy_bio-VERSION-win32.zip and the two
# binaries' .debug files.
set -e
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
if [ $# -gt 0 ]; then
  shift
fi
"$root/scripts/install-deps.sh"
if [ -n "$(git -C "$root" status --porcelain 2>/dev/null)" ]; then
  echo "release: the checkout has uncommitted changes; the zip is dated from the last" \
    "commit but holds them" >&2
fi
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DBIO_WERROR=ON -DBIO_CHECKED=OFF "$@" >/dev/null
cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target release
mkdir -p "$root/dist"
for file in "$build"/dist/*.zip "$build"/dist/*.debug; do
  cp "$file" "$root/dist/"
  echo "dist/$(basename "$file")"
done
