#!/bin/bash
# check-includes.sh: the module's folders include one another in one direction
# only. A folder may include its own headers and those of any folder after it
# in LAYERS, never one before it, and nothing outside the module.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

# From the top (the exports) down to the folders that depend on nothing.
LAYERS="entry dialogs picker ui chart text settings image resources"

rank() {
  local i=0 layer
  for layer in $LAYERS; do
    [ "$layer" = "$1" ] && { echo $i; return; }
    i=$((i + 1))
  done
  echo -1
}

fail=0
# A new folder of module code needs its place in LAYERS; biohost, the bench and
# the tests sit above the whole module.
for folder in $(git ls-files '*.cpp' '*.h' | sed -n 's|^\([^/]*\)/[^/]*$|\1|p' | sort -u); do
  case " $LAYERS host bench " in
    *" $folder "*) ;;
    *) echo "$folder/ holds module code but has no place in LAYERS ($LAYERS)"; fail=1 ;;
  esac
done
for folder in $LAYERS; do
  own=$(rank "$folder")
  for file in "$folder"/*.cpp "$folder"/*.h; do
    [ -e "$file" ] || continue
    while IFS=: read -r line target; do
      resolved=$(realpath -m --relative-to=. "$folder/$target")
      included=${resolved%%/*}
      [ "$included" = "$folder" ] && continue
      other=$(rank "$included")
      if [ "$other" -lt 0 ]; then
        echo "$file:$line: includes $target, outside the module's folders"; fail=1
      elif [ "$other" -lt "$own" ]; then
        echo "$file:$line: includes $target, but $included/ is above $folder/ ($LAYERS)"; fail=1
      fi
    done < <(grep -n '^\s*#\s*include\s*"' "$file" | sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/')
  done
done
[ $fail -eq 0 ] && echo "module includes flow one way: $LAYERS" || exit 1
