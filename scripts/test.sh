#!/bin/bash
# Builds everything twice (plain, and checked: undefined behaviour and bounds
# traps) with warnings as errors, and runs all tests of both under Wine. Tests
# that need a display start their own, so none is passed on. Installs what is
# missing first.
set -e
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/install-deps.sh
scripts/build.sh build -DBIO_WERROR=ON -DBIO_CHECKED=OFF
scripts/build.sh build-checked -DBIO_WERROR=ON -DBIO_CHECKED=ON

stop_wine() {
  for prefix in build/wineprefix* build-checked/wineprefix*; do
    [ -d "$prefix" ] && WINEPREFIX="$root/$prefix" wineserver -k 2>/dev/null || true
  done
}
trap stop_wine EXIT
jobs=$(( $(nproc) < 4 ? $(nproc) : 4 ))
unset DISPLAY
status=0
echo '== plain build'
ctest --test-dir build --output-on-failure -j$jobs || status=1
echo '== checked build'
ctest --test-dir build-checked --output-on-failure -j$jobs || status=1
exit $status
