#!/bin/bash
# heap-check.sh PREFIX PROGRAM: runs a test program with Wine's heap validation
# and fails when the program fails or Wine reports any heap error.
set -o pipefail
prefix=$1
program=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The trace names every allocation; keep only the error lines.
{ WINEDEBUG=-all,+heap "$here/wine-run" "$prefix" "$program" 2>&1 1>&3 3>&- |
    grep -a 'err:' > "$log"; } 3>&1
status=${PIPESTATUS[0]}
if [ -s "$log" ]; then
  echo "Wine reported heap errors:"
  head -20 "$log"
  exit 1
fi
[ $status -eq 0 ] || { echo "$program failed under heap validation (status $status)"; exit $status; }
echo "no heap errors"
