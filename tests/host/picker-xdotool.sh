#!/bin/bash
# picker-xdotool.sh BUILD: a user picks a colour with real X pointer input.
# Under the display in DISPLAY, "biohost options" opens the settings dialog; the
# colour button is clicked, the wheel dragged from its centre along the centre row
# past its left edge (hue 360 at full saturation: red), OK pressed in the picker and
# in the settings dialog; the settings file must then hold 255,0,0 as its colour.
# Every wait is bounded, so a tracking loop that never ends fails the run.
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(realpath "$1")
prefix=$build/wineprefix-xdotool
dir=$(mktemp -d)
out=$dir/biohost.out
host_pid=

finish() {
  status=$1
  shift
  [ $# -gt 0 ] && echo "$*"
  if [ -n "$host_pid" ] && kill -0 "$host_pid" 2>/dev/null; then
    kill "$host_pid" 2>/dev/null
  fi
  WINEPREFIX=$prefix wineserver -k 2>/dev/null
  [ -f "$out" ] && sed 's/^/biohost: /' "$out"
  rm -rf "$dir"
  exit "$status"
}

# The screen rectangle of a control: "left top right bottom", or nothing.
rect() {
  timeout 10 "$root/scripts/wine-run" "$prefix" "$build/bin/window_rect.exe" "$1" "$2" 2>/dev/null | tr -d '\r'
}

# Waits (at most 30 s) until the control of the dialog marked by a control id shows.
wait_rect() {
  for _ in $(seq 60); do
    r=$(rect "$1" "$2")
    [ -n "$r" ] && { echo "$r"; return 0; }
    sleep 0.5
  done
  return 1
}

wait_gone() {
  for _ in $(seq 60); do
    [ -z "$(rect "$1" "$2")" ] && return 0
    sleep 0.5
  done
  return 1
}

centre() {
  read -r l t r b <<<"$1"
  echo $(((l + r) / 2)) $(((t + b) / 2))
}

SETTINGS=114 # the settings dialog: it has the colour button
PICKER=104   # the picker: it has the blue bar

# The host's Korean code page; biohost's own words in English, as checked below.
BIO_WINE_LOCALE=ko_KR.UTF-8 BIOHOST_LANG=en "$root/scripts/wine-run" "$prefix" "$build/bin/biohost.exe" \
  options --settings-dir "$dir" >"$out" 2>&1 </dev/null &
host_pid=$!

button=$(wait_rect $SETTINGS 114) || finish 1 "the settings dialog did not appear"
xdotool mousemove $(centre "$button") click 1

wheel=$(wait_rect $PICKER 100) || finish 1 "the picker did not open on a click of the colour button"
read -r l t r b <<<"$wheel"
radius=$(((b - t) / 2))
y=$((t + radius))
xdotool mousemove $((l + radius)) $y
sleep 0.3
xdotool mousedown 1
for x in $(seq $((l + radius)) -4 $((l - 20))); do
  xdotool mousemove "$x" $y
done
sleep 0.3
xdotool mouseup 1
sleep 0.3

ok=$(rect $PICKER 1)
[ -n "$ok" ] || finish 1 "the picker did not come back from the drag"
xdotool mousemove $(centre "$ok") click 1
wait_gone $PICKER 1 || finish 1 "the picker did not close on OK"

ok=$(wait_rect $SETTINGS 1) || finish 1 "the settings dialog is gone"
xdotool mousemove $(centre "$ok") click 1

for _ in $(seq 60); do
  kill -0 "$host_pid" 2>/dev/null || break
  sleep 0.5
done
kill -0 "$host_pid" 2>/dev/null && finish 1 "biohost did not end"
wait "$host_pid"
host_status=$?
host_pid=
[ "$host_status" -eq 0 ] || finish 1 "biohost exited with status $host_status"
grep -q '^saved ' "$out" || finish 1 "biohost does not report a saved file"

[ -f "$dir/vy_bio.dat" ] || finish 1 "no settings file"
values=$(od -An -v -t d4 "$dir/vy_bio.dat" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
expected="1970 7 6 2000 6 12 1970 7 6 1996 11 16 255 0 0"
[ "$values" = "$expected" ] || finish 1 "settings file holds: $values; expected: $expected"
finish 0 "picked red with the mouse: $values"
