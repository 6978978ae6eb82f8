#!/bin/bash
# render.sh [FILE] [biohost render options...]: installs what is missing, builds
# the plug-in and biohost, and renders the chart of the saved settings (the
# module's defaults until they are set) to FILE (default out/chart.png).
set -e
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$root/out/chart.png}
[ $# -gt 0 ] && shift
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" >/dev/null
mkdir -p "$(dirname "$out")"
"$root/host/biohost" render --out "$out" "$@"
echo "chart: $(realpath "$out")"
