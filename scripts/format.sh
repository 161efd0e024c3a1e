#!/usr/bin/env bash
# Formats the tracked C++ sources by .clang-format, in place.
#
#   scripts/format.sh           format every tracked .cpp and .hpp file
#   scripts/format.sh --check   change nothing: name the files that formatting
#                               would change, and exit 1 if there are any
#
# The style was fitted with clang-format 14 (Debian's clang-format package);
# another version may lay out some lines differently. CLANG_FORMAT names
# another binary.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

formatter="${CLANG_FORMAT:-}"
if [ -z "$formatter" ]; then
  for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null 2>&1; then
      formatter="$candidate"
      break
    fi
  done
fi
if [ -z "$formatter" ]; then
  echo "format.sh: clang-format not found (Debian: apt-get install clang-format)" >&2
  exit 2
fi

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.hpp')
if [ "$check" -eq 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$formatter" -i --style=file
  exit 0
fi

unformatted=0
for file in "${files[@]}"; do
  if ! "$formatter" --style=file "$file" | cmp -s - "$file"; then
    echo "$file"
    unformatted=1
  fi
done
exit "$unformatted"
