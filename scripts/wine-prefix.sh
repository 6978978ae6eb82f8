#!/bin/bash
# wine-prefix.sh PREFIX: makes a 32-bit Wine prefix whose font substitutes map
# the dialogs' Korean face and the text raster's default Japanese face to
# installed fonts. Does nothing when the prefix is already complete.
set -e
[ -n "$1" ] || { echo "usage: wine-prefix.sh PREFIX" >&2; exit 2; }
prefix=$(realpath -m "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
stamp=$prefix/.biohost-ready
version=$(sha1sum "$here/wine-prefix.sh" "$here/prefix-registry.sh" | sha1sum | cut -c1-12)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
  exit 0
fi

mkdir -p "$prefix"
exec 9>"$prefix.lock"
flock 9
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
  exit 0
fi

export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine wineboot -i >/dev/null 2>&1 </dev/null
wineserver -w
reg=$prefix/prefix-registry.reg
"$here/prefix-registry.sh" > "$reg"
wine regedit /S "$reg" >/dev/null 2>&1 </dev/null
wineserver -w
echo "$version" > "$stamp"
