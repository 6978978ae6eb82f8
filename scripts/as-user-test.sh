#!/bin/bash
# as-user-test.sh BUILD PROGRAM [ARGS...]: runs a built Windows program under
# Wine as an ordinary user, for whom Wine enforces file permissions (as root it
# ignores a read-only file's mode). Run as root, it uses the user "nobody" and
# a prefix of that user's own in BUILD/as-user; otherwise the caller already is
# an ordinary user and the build tree's prefix serves.
set -e
build=$(realpath -m "$1")
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ "$(id -u)" -ne 0 ]; then
  exec "$here/wine-run" "$build/wineprefix" "$@"
fi
if ! id nobody >/dev/null 2>&1 || ! command -v runuser >/dev/null; then
  echo "as-user-test.sh: no user 'nobody' or no runuser: nothing to run as an ordinary user" >&2
  exit 1
fi
home=$build/as-user
mkdir -p "$home"
chown nobody "$home"
status=0
runuser -u nobody -- env HOME="$home" "$here/wine-run" "$home/wineprefix" "$@" || status=$?
runuser -u nobody -- env WINEPREFIX="$home/wineprefix" wineserver -k 2>/dev/null || true
exit $status
