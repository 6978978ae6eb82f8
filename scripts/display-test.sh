#!/bin/bash
# display-test.sh PREFIX DEPTH PROGRAM [ARGS...]: runs a built Windows program
# under Wine in a prefix of its own, on an Xvfb screen of its own of the given
# depth. Wine ties a prefix's desktop to the display its server first met, so
# the prefix's server is ended with the screen, and the next run starts afresh.
# wine-run boots the prefix's session on that screen before it starts the
# program, so no timer of the program's pays for the boot.
set -e
prefix=$(realpath -m "$1")
depth=$2
shift 2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
status=0
BIO_XVFB_DEPTH=$depth "$here/with-xvfb.sh" "$here/wine-run" "$prefix" "$@" || status=$?
WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
exit $status
