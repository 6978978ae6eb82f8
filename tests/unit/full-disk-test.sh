#!/bin/bash
# full-disk-test.sh BUILD PROGRAM [ARGS...]: runs a built test program under
# Wine with BIO_FULL_DISK_DIR naming an empty directory on a 64 KB tmpfs of its
# own, which the test fills. Mounting needs root (and a system that lets root
# mount); otherwise the test is reported as skipped (exit status 77).
set -e
build=$(realpath -m "$1")
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "full-disk-test.sh: mounting a small file system needs root: skipped" >&2
  exit 77
fi
mountpoint=$(mktemp -d "$build/full-disk.XXXXXX")
if ! mount -t tmpfs -o size=64k,mode=0755 bio-full-disk "$mountpoint"; then
  rmdir "$mountpoint"
  echo "full-disk-test.sh: cannot mount a small file system here: skipped" >&2
  exit 77
fi
trap 'umount "$mountpoint"; rmdir "$mountpoint"' EXIT
# Wine's drive Z: is the Unix root.
BIO_FULL_DISK_DIR="Z:$(echo "$mountpoint" | tr / '\\')\\" "$here/wine-run" "$build/wineprefix" "$@"
