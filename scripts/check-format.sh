#!/bin/bash
# check-format.sh: every C++ source and header follows the checked-in .clang-format.
# Debian 12 ships clang-format 14 and Debian 13 clang-format 19, with no version
# in common, so the code keeps to shapes both lay out alike (member pointers
# through an alias, no long extern "C" definition lines) and either one checks.
set -o pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h' | grep -v '^./build')
if clang-format --dry-run --Werror $files; then
  echo "formatting as configured"
else
  echo "run: clang-format -i on the files above"
  exit 1
fi
