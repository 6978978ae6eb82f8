#!/bin/bash
# Installs what building and testing need on Debian 12 and 13: the mingw-w64 cross
# compiler, 32-bit Wine, Xvfb, CMake, GoogleTest sources and the CJK fonts the
# Wine prefix maps; xdotool (real X input), xwd (window pictures) and
# Python 3 for the window tests and the gallery; the locale sources from
# which the Wine wrapper compiles the Korean UTF-8 locale when the system has
# not generated it; git, with which the release is dated from the commit.
# Installs only what is missing; safe to re-run.
set -e -o pipefail
packages=(cmake make g++-mingw-w64-i686 wine wine32:i386 xvfb xauth
          fonts-nanum fonts-ipafont-gothic fonts-wqy-microhei googletest clang-format
          xdotool x11-apps python3 python3-icalendar locales git)
missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}" >&2
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
if ! grep -qx i386 <<<"$(dpkg --print-foreign-architectures)"; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >&2
