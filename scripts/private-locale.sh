#!/bin/bash
# private-locale.sh LOCALE DIR: makes a UTF-8 locale such as ko_KR.UTF-8
# usable by programs that run with LOCPATH=DIR, compiling it there once from
# the system's locale sources (Debian's "locales" package) when the system
# has not generated it, and prints DIR. Prints nothing when the system has the
# locale, or it is not a UTF-8 one; prints nothing and warns when it cannot be
# made. Wine decodes a program's arguments in its locale's character set, so
# without this a fresh machine hands a Korean program's non-ASCII file names
# over as ASCII.
locale=$1
dir=$2
case $locale in
*.UTF-8 | *.utf8) ;;
*) exit 0 ;;
esac
name=${locale%.*}
works() {
  [ "$(env "$@" LC_ALL="$locale" locale charmap 2>/dev/null)" = UTF-8 ]
}
works && exit 0
if [ -f "$dir/$locale/LC_CTYPE" ] && works LOCPATH="$dir"; then
  echo "$dir"
  exit 0
fi
# Built aside and renamed into place, so that a program started meanwhile
# never sees half a locale; a second builder's copy is dropped.
mkdir -p "$dir" 2>/dev/null
build=$(mktemp -d "$dir/.build.XXXXXX" 2>/dev/null)
if [ -n "$build" ]; then
  localedef -i "$name" -f UTF-8 "$build/$locale" >/dev/null 2>&1
  [ -f "$build/$locale/LC_CTYPE" ] && mv -T "$build/$locale" "$dir/$locale" 2>/dev/null
  rm -rf "$build"
fi
if works LOCPATH="$dir"; then
  echo "$dir"
  exit 0
fi
echo "wine-run: cannot make the $locale locale in $dir (are the \"locales\" package's" \
  "sources installed?): file names outside ASCII will not reach the program intact" >&2
exit 0
