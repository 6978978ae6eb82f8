#!/bin/bash
# Prints the UTF-16 .reg file of the test prefix: font substitutes mapping the
# module's font faces to installed ones, and windows that Wine manages itself
# (no window manager runs under Xvfb; managed windows wait for one on every
# destroy).
#
# The module passes its default face as code page 932 bytes to the ANSI font
# functions, so Wine sees those bytes decoded in the process's ANSI code page:
# the face is mapped under each decoding the tests and biohost run with
# (932 Japanese, 949 Korean, 1252 Western).
#
# The dialogs' face goes to WenQuanYi Micro Hei rather than NanumGothic: the
# compatibility dialog shows Japanese comments in it, and NanumGothic lacks
# some of their kanji (気).
#
# The X11 driver alone: Wine 10 also tries its Wayland driver, whose library
# prints a line of its own (XDG_RUNTIME_DIR) into every program's output when
# there is no display.
#
# Window captions and menus (biohost's view names the plug-in there, and the
# dialogs' captions are Korean) are drawn in Wine's own Tahoma, which has no
# Hangul: they take NanumGothic, which also holds the Latin letters.
set -e -o pipefail

# A LOGFONTW as .reg hex bytes: height -11, the weight, pitch and family 0x22,
# the face NUL-padded to 32 UTF-16 units.
logfont_hex() {
  local weight=$1 face=$2 hex
  hex="f5 ff ff ff $(printf '00 %.0s' {1..12})"
  hex+="$(printf '%02x %02x ' $((weight & 255)) $((weight >> 8)))00 00 "
  hex+="$(printf '00 %.0s' {1..7})22 "
  hex+="$(printf '%s' "$face" | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 -v | tr -s ' \n' ' ')"
  hex+=" $(printf '00 %.0s' $(seq $((64 - 2 * ${#face}))))"
  echo $hex | tr ' ' ','
}
default_face=$'\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e'
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n'
  printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
  printf '"돋움"="WenQuanYi Micro Hei"\r\n'
  for cp in CP932 CP949 CP1252; do
    printf '"%s"="IPAPGothic"\r\n' "$(printf '%s' "$default_face" | iconv -f "$cp" -t UTF-8)"
  done
  printf '\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n'
  printf '"Managed"="N"\r\n'
  printf '\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\Drivers]\r\n'
  printf '"Graphics"="x11"\r\n'
  printf '\r\n'
  printf '[HKEY_CURRENT_USER\\Control Panel\\Desktop\\WindowMetrics]\r\n'
  printf '"CaptionFont"=hex:%s\r\n' "$(logfont_hex 700 NanumGothic)"
  for font in SmCaptionFont MenuFont MessageFont StatusFont; do
    printf '"%s"=hex:%s\r\n' "$font" "$(logfont_hex 400 NanumGothic)"
  done
  printf '\r\n'
} | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; }
