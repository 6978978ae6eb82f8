#!/bin/bash
# check-format.sh: every C++ source and header follows the checked-in .clang-format.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h' | grep -v '^./build')
if clang-format --dry-run --Werror $files; then
  echo "formatting as configured"
else
  echo "run: clang-format -i on the files above"
  exit 1
fi
