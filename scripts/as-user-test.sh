#!/bin/bash
# as-user-test.sh BUILD PROGRAM [ARGS...]: runs a built Windows program under
# Wine as an ordinary user, for whom Wine enforces file permissions (as root it
# ignores a read-only file's mode). Run as root, it uses the user "nobody" and
# a prefix of that user's own; otherwise the caller already is an ordinary user
# and the build tree's prefix serves.
# as-user-test.sh --home BUILD: prints the folder, owned by that user, that
# holds its prefix, for a test's own files.
#
# The user's folder is BUILD/as-user when that user can reach the build tree;
# a checkout in a private home (/root is mode 700) is out of its reach, so
# then the folder is one under /tmp, and the scripts and the program's folder
# are copied into it for each run.
set -e
home_only=
if [ "$1" = --home ]; then
  home_only=1
  shift
fi
build=$(realpath -m "$1")
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ "$(id -u)" -ne 0 ]; then
  if [ -n "$home_only" ]; then
    mkdir -p "$build/as-user" && echo "$build/as-user"
    exit
  fi
  exec "$here/wine-run" "$build/wineprefix" "$@"
fi
if ! id nobody >/dev/null 2>&1 || ! command -v runuser >/dev/null; then
  echo "as-user-test.sh: no user 'nobody' or no runuser: nothing to run as an ordinary user" >&2
  exit 1
fi
reachable=
if runuser -u nobody -- test -x "$build" -a -x "$here"; then
  reachable=1
  home=$build/as-user
else
  home=/tmp/vy_bio-as-user-$(printf '%s' "$build" | sha1sum | cut -c1-12)
fi
mkdir -p "$home"
# A name under /tmp that another user made first is not ours to use.
if [ -L "$home" ] || ! [ "$(stat -c %U "$home")" = root -o "$(stat -c %U "$home")" = nobody ]; then
  echo "as-user-test.sh: $home belongs to someone else" >&2
  exit 1
fi
chown nobody "$home"
if [ -n "$home_only" ]; then
  echo "$home"
  exit
fi
scripts=$here
program=$1
if [ -z "$reachable" ]; then
  scripts=$home/scripts
  mkdir -p "$scripts" "$home/bin"
  cp -a "$here/." "$scripts/"
  cp -a "$(dirname "$program")"/*.exe "$(dirname "$program")"/*.dll "$home/bin/"
  chown -R nobody "$scripts" "$home/bin"
  program=$home/bin/$(basename "$program")
  cd "$home" # nor is the caller's folder
fi
shift
status=0
runuser -u nobody -- env HOME="$home" "$scripts/wine-run" "$home/wineprefix" "$program" "$@" ||
  status=$?
runuser -u nobody -- env WINEPREFIX="$home/wineprefix" wineserver -k 2>/dev/null || true
exit $status
