#!/usr/bin/env bash
# Checks the include rules of src/: layers only include downwards, and one
# command family does not include another's folder.
#
#   scripts/check-layout.sh    prints each include that breaks a rule under
#                              the rule's name, and exits 1 if there is any
#
#   util                        includes no other layer
#   tracker, config, output,    include only their own folder (and util)
#   cli, runtime
#   commands/<family>           among commands/ headers, only its own folder,
#                               commands/shared/ and commands/context.hpp
#
# The files directly in src/commands/ (the frame and dispatch.cpp, which
# routes to every family) and src/main.cpp may include everything.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
# report RULE LINES: prints LINES, if any, under RULE.
report() {
  [ -z "$2" ] && return 0
  echo "check-layout.sh: $1:"
  printf '%s\n' "$2"
  status=1
}

layers='tracker|config|output|cli|runtime|commands'

report "util includes another layer" "$(grep -rnE "#include \"($layers)/" src/util || true)"

for d in tracker config output cli runtime; do
  report "$d includes a layer other than util" \
    "$(grep -rnE "#include \"($layers)/" "src/$d" | grep -v "#include \"$d/" || true)"
done

for folder in src/commands/*/; do
  family="$(basename "$folder")"
  report "commands/$family includes another command family" \
    "$(grep -rnE '#include "commands/' "$folder" |
       grep -vE "#include \"commands/($family|shared)/|#include \"commands/context\.hpp\"" || true)"
done

exit "$status"
