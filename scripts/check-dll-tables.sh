#!/bin/bash
# check-dll-tables.sh DLL: the plug-in exports exactly its contract (names at
# fixed ordinals, entry point = _DllMainCRTStartup) and imports system DLLs only.
set -e -o pipefail
dll=$1
dump=$(i686-w64-mingw32-objdump -p "$dll")
fail=0

expected_exports="1 FilterGetTitle
2 FilterProc
3 FilterOption
10 _DllMainCRTStartup"

# "[   1] +base[   2] 1190 Export RVA" rows give ordinal and RVA; the name table gives names by index.
rvas=$(echo "$dump" | sed -n 's/^\s*\[\s*\([0-9]*\)\] +base\[\s*\([0-9]*\)\] \([0-9a-f]*\) Export RVA/\2 \3/p')
# The name table's rows are "[   0] FilterGetTitle" (binutils 2.40) or
# "[   0] +base[   1]  0000 FilterGetTitle" (2.44: index, ordinal, hint, name);
# the index plus the ordinal base is the ordinal in both.
names=$(echo "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[\s*\([0-9]*\)\] \(+base\[\s*[0-9]*\]\s*[0-9a-f]*\s\+\)\{0,1\}\(\S*\)$/\1 \3/p')
base=$(echo "$dump" | sed -n 's/^Export Address Table -- Ordinal Base \([0-9]*\)/\1/p')
actual_exports=$(echo "$names" | while read -r index name; do echo "$((index + base)) $name"; done | sort -n)
if [ "$actual_exports" != "$expected_exports" ]; then
  echo "exports differ; expected:"; echo "$expected_exports"; echo "got:"; echo "$actual_exports"; fail=1
fi
ordinals=$(echo "$rvas" | cut -d' ' -f1 | tr '\n' ' ')
expected_ordinals=$(echo "$expected_exports" | cut -d' ' -f1 | tr '\n' ' ')
if [ "$ordinals" != "$expected_ordinals" ]; then
  echo "exported ordinals differ: expected $expected_ordinals, got $ordinals"; fail=1
fi

# The .def that the DLL is linked with and the contract header that hosts and
# tests are built with name the same ordinals.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
def_exports=$(sed -n 's/^\s*\([A-Za-z_]*\)\S*\s*@\([0-9]*\).*/\2 \1/p' "$root/resources/vy_bio.def" | sort -n)
if [ "$def_exports" != "$expected_exports" ]; then
  echo "vy_bio.def differs; expected:"; echo "$expected_exports"; echo "got:"; echo "$def_exports"; fail=1
fi
header_ordinal() {
  sed -n "s/^\s*$1\s*=\s*\([0-9]*\).*/\1/p" "$root/resources/plugin_contract.h"
}
header_exports="$(header_ordinal FILTER_GET_TITLE_ORDINAL) FilterGetTitle
$(header_ordinal FILTER_PROC_ORDINAL) FilterProc
$(header_ordinal FILTER_OPTION_ORDINAL) FilterOption
$(header_ordinal ENTRY_POINT_ORDINAL) _DllMainCRTStartup"
if [ "$header_exports" != "$expected_exports" ]; then
  echo "plugin_contract.h's ordinals differ; expected:"; echo "$expected_exports"; echo "got:"
  echo "$header_exports"; fail=1
fi

entry=$(echo "$dump" | sed -n 's/^AddressOfEntryPoint\s*0*\([0-9a-f]*\)/\1/p')
entry_export=$(echo "$rvas" | awk '$1 == 10 { sub(/^0+/, "", $2); print $2 }')
if [ -z "$entry" ] || [ "$entry" != "$entry_export" ]; then
  echo "entry point $entry is not _DllMainCRTStartup (ordinal 10 at $entry_export)"; fail=1
fi

imports=$(echo "$dump" | sed -n 's/^\s*DLL Name: \(.*\)/\1/p' | tr 'A-Z' 'a-z' | sort)
for dll_name in $imports; do
  case $dll_name in
    kernel32.dll|user32.dll|gdi32.dll|msvcrt.dll|advapi32.dll|comctl32.dll) ;;
    *) echo "imports a non-system DLL: $dll_name"; fail=1 ;;
  esac
done
[ $fail -eq 0 ] && echo "exports and imports as expected" || exit 1
