#!/bin/bash
# with-xvfb.sh COMMAND...: runs the command with a private Xvfb display (depth
# BIO_XVFB_DEPTH, default 24) and stops the server afterwards. Xvfb picks a
# free display number itself (its lock files keep servers started at the same
# time apart) and writes it to a pipe once it accepts clients.
set -e
depth=${BIO_XVFB_DEPTH:-24}
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/ready"
Xvfb -displayfd 3 -screen 0 1280x1024x"$depth" -nolisten tcp 3>"$work/ready" 2>"$work/log" &
xvfb_pid=$!
# The read ends with the number, or empty when Xvfb exits without one.
number=
read -r -t 60 number <"$work/ready" || true
if [ -z "$number" ]; then
  echo "with-xvfb.sh: Xvfb did not start:" >&2
  cat "$work/log" >&2
  exit 1
fi
export DISPLAY=":$number"
status=0
"$@" || status=$?
exit $status
