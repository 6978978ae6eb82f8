#!/bin/bash
# full-disk-test.sh BUILD PROGRAM [ARGS...]: runs a built test program under
# Wine with BIO_FULL_DISK_DIR naming an empty directory on a 64 KB tmpfs of its
# own, which the test fills. Mounting needs root; otherwise the test is
# reported as skipped (exit status 77).
set -e
build=$(realpath -m "$1")
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "full-disk-test.sh: mounting a small file system needs root: skipped" >&2
  exit 77
fi
mountpoint=$(mktemp -d "$build/full-disk.XXXXXX")
mount -t tmpfs -o size=64k,mode=0755 bio-full-disk "$mountpoint"
trap 'umount "$mountpoint"; rmdir "$mountpoint"' EXIT
# Wine's drive Z: is the Unix root.
BIO_FULL_DISK_DIR="Z:$(echo "$mountpoint" | tr / '\\')\\" "$here/wine-run" "$build/wineprefix" "$@"
