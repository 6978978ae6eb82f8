#!/bin/bash
# with-xvfb.sh COMMAND...: runs the command with a private Xvfb display (depth
# BIO_XVFB_DEPTH, default 24) and stops the server afterwards.
set -e
depth=${BIO_XVFB_DEPTH:-24}
xvfb_pid=
trap '[ -n "$xvfb_pid" ] && kill $xvfb_pid 2>/dev/null; wait 2>/dev/null || true' EXIT
for n in $(seq 90 250); do
  [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1280x1024x"$depth" -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    kill -0 $xvfb_pid 2>/dev/null || break
    sleep 0.05
  done
  # Another server may have taken the number meanwhile: then try the next.
  if kill -0 $xvfb_pid 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
    export DISPLAY=":$n"
    "$@"
    exit $?
  fi
  xvfb_pid=
done
echo "with-xvfb.sh: no X display could be started" >&2
exit 1
