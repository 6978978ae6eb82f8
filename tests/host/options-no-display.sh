#!/bin/bash
# options-no-display.sh BUILD: without a display, "biohost options" says
# so in one line and exits non-zero.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out=$(env -u DISPLAY BIOHOST_BUILD="$1" timeout 120 "$root/host/biohost" options 2>&1)
status=$?
echo "$out"
[ "$status" -ne 0 ] || { echo "exit status 0"; exit 1; }
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || { echo "more than one line"; exit 1; }
printf '%s\n' "$out" | grep -q 'needs a display' || { echo "no word of the display"; exit 1; }
