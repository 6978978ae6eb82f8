#!/bin/bash
# bench.sh [--baseline DLL] [render_bench options...]: builds the plain tree and
# runs the render benchmark under Wine. A baseline DLL is given as a Linux path
# (for example a copy of an earlier build's build/bin/vy_bio.dll). --picker times the
# colour picker instead, on an Xvfb screen of depth 24 in a Wine prefix of its own.
set -e -o pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" >/dev/null
if [ "$1" = "--picker" ]; then
  exec "$root/scripts/display-test.sh" "$root/build/wineprefix-bench-picker" 24 \
    "$root/build/bin/render_bench.exe" --picker
fi
args=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--baseline" ] && [ $# -gt 1 ]; then
    args+=("--baseline" "Z:$(realpath "$2" | tr / '\\')")
    shift 2
  else
    args+=("$1")
    shift
  fi
done
exec "$root/scripts/wine-run" "$root/build/wineprefix" "$root/build/bin/render_bench.exe" "${args[@]}"
