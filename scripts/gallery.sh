#!/bin/bash
# gallery.sh: renders the README's pictures into docs/ (charts, the settings
# dialog, the colour picker, the compatibility dialog and the biohost view
# window) on a private Xvfb display, in a Wine
# prefix of their own. Installs what is missing and builds first.
# Glyph pixels follow the system's FreeType version, so the pictures compare
# only with pictures made on the same system.
set -e
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" >/dev/null
prefix=$root/build/wineprefix-gallery
# The prefix's server goes down while its display is still there.
WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
"$root/scripts/with-xvfb.sh" bash -c '
  python3 "$1/scripts/gallery.py" "$1/build" "$2" "$1/docs"; status=$?
  WINEPREFIX="$2" wineserver -k 2>/dev/null
  exit $status' gallery "$root" "$prefix"
