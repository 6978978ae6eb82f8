#!/bin/bash
# wine-prefix.sh PREFIX: makes a 32-bit Wine prefix whose font substitutes map
# the dialogs' Korean face and the text raster's default Japanese face to
# installed fonts. Does nothing when the prefix is already complete. With
# BIO_PREFIX_NOTICE set it says so in one line on stderr when it sets one up.
set -e -o pipefail
[ -n "$1" ] || { echo "usage: wine-prefix.sh PREFIX" >&2; exit 2; }
prefix=$(realpath -m "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
stamp=$prefix/.biohost-ready
version=$(sha1sum "$here/wine-prefix.sh" "$here/prefix-registry.sh" | sha1sum | cut -c1-12)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
  exit 0
fi

mkdir -p "$prefix"
# One setup at a time. Setting up a prefix takes about a minute, more under
# heavy load, and a copy waits for its template's setup too. Nothing Wine
# starts may inherit the lock: its server would hold it for as long as it runs.
lock_wait=${BIO_WINE_LOCK_WAIT:-600}
exec 9>"$prefix.lock"
if ! flock -w "$lock_wait" 9; then
  echo "wine-prefix.sh: the lock $prefix.lock stayed taken for $lock_wait s" \
    "(another run setting up the prefix?)" >&2
  exit 1
fi
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
  exit 0
fi

# A prefix beside the build tree's main one (wineprefix-NAME, one per display
# test) starts as a copy of it in which the system's programs and libraries,
# some 580 MB that Wine never writes, are hard links: full copies for every
# display test of both builds would fill the disk. Everything else (the
# registry, ini files, the users' folders) is a private copy.
template=$(dirname "$prefix")/wineprefix
case $(basename "$prefix") in
wineprefix-*)
  "$here/wine-prefix.sh" "$template" 9>&-
  # An outdated copy is made again from scratch.
  WINEPREFIX=$prefix wineserver -k 2>/dev/null 9>&- || true
  find "$prefix" -mindepth 1 -delete
  # Tests running in the template meanwhile make and remove their folders in
  # its temporary folders: a file that vanishes under cp is no fault of the
  # copy, anything else is. Their leftovers are none of this prefix's business.
  if ! errors=$(cp -al "$template/." "$prefix/" 2>&1); then
    others=$(printf '%s\n' "$errors" | grep -v 'No such file or directory' || true)
    if [ -n "$others" ]; then
      printf '%s\n' "$others" >&2
      exit 1
    fi
  fi
  rm -rf "$prefix"/drive_c/users/*/AppData/Local/Temp/* "$prefix"/drive_c/windows/temp/*
  rm -f "$prefix/.biohost-ready"
  find "$prefix" -type f -links +1 \
    ! -regex '.*\.\(dll\|exe\|drv\|sys\|ocx\|acm\|cpl\|tlb\|ax\|ds\|nls\|ttf\|fon\)' -print0 |
    while IFS= read -r -d '' file; do
      cp -p "$file" "$file.private" && mv -f "$file.private" "$file"
    done
  echo "$version" > "$stamp"
  exit 0
  ;;
esac

# An installed biohost sets up a user's prefix on first use: say why it waits.
if [ -n "$BIO_PREFIX_NOTICE" ]; then
  echo "biohost: setting up the Wine prefix in $prefix (first use, about a minute)" >&2
fi
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine wineboot -i >/dev/null 2>&1 </dev/null 9>&-
wineserver -w 9>&-
reg=$prefix/prefix-registry.reg
"$here/prefix-registry.sh" > "$reg"
wine regedit /S "$reg" >/dev/null 2>&1 </dev/null 9>&-
wineserver -w 9>&-
echo "$version" > "$stamp"
