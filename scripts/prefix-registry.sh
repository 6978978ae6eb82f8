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
set -e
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
} | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; }
