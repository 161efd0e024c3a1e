#!/usr/bin/env bash
# Formats the tracked C++ sources by .clang-format, in place.
#
#   scripts/format.sh           format every tracked .cpp and .hpp file
#   scripts/format.sh --check   change nothing: name the files that formatting
#                               would change, and exit 1 if there are any
#
# The style was fitted with clang-format 14 (Debian's clang-format-14, which
# `scripts/install-deps.sh format` installs); another version may lay out some
# lines differently. CLANG_FORMAT names another binary.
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
  echo "format.sh: clang-format not found (scripts/install-deps.sh format installs it)" >&2
  exit 2
fi

# Many files to each clang-format, and as many clang-formats at once as there
# are cores: starting one costs more than formatting a typical file.
jobs="$(nproc 2>/dev/null || echo 2)"
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.hpp')
[ "${#files[@]}" -eq 0 ] && exit 0
if [ "$check" -eq 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$jobs" "$formatter" -i --style=file
  exit 0
fi

# --dry-run reports each file that formatting would change as
# "FILE:LINE:COLUMN: warning: code should be clang-formatted [...]", once per
# file with --ferror-limit=1. Each batch writes its report to a file of its
# own, so that the batches running at once do not mix their lines.
reports="$(mktemp -d)"
trap 'rm -rf "$reports"' EXIT
export FORMATTER="$formatter"
# shellcheck disable=SC2016  # expanded by the inner shell
if ! printf '%s\0' "${files[@]}" |
  xargs -0 -n 16 -P "$jobs" sh -c \
    '"$FORMATTER" --style=file --dry-run --ferror-limit=1 "$@" 2>"$(mktemp "$0/batch.XXXXXX")"' "$reports"; then
  cat "$reports"/batch.* >&2
  echo "format.sh: $formatter failed" >&2
  exit 2
fi
unformatted="$(cat "$reports"/batch.* |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted \[-Wclang-format-violations\]$/\1/p' |
  LC_ALL=C sort -u)"
[ -z "$unformatted" ] && exit 0
printf '%s\n' "$unformatted"
exit 1
