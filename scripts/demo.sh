#!/usr/bin/env bash
# Installs what is missing, builds vorn and shows it at work against the
# bundled fake tracker (sample data, loopback only, stopped at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh demo
# Only the two programs the demo runs are built; the build's own output goes
# to a log that is shown only when something fails.
mkdir -p build
log=build/demo-build.log
source scripts/lib/build_jobs.sh
cap_build_jobs 1500 2>"$log"
printf 'building vorn and the fake tracker, a few minutes the first time (log: %s) ... ' "$log"
if ! { cmake --preset default && cmake --build --preset default --target vorn fake-tracker; } >>"$log" 2>&1; then
  echo "failed"
  tail -n 40 "$log" >&2
  echo "the whole build log is in $log" >&2
  exit 1
fi
echo "done"
./build/vorn --version

FAKE_TRACKER=./build/tests/fake-tracker
source scripts/lib/fake_tracker.sh
start_fake_tracker demo "demo-token-$RANDOM$RANDOM"

# Prints a command as it would be typed, so that a copied line runs as shown:
# a word that a shell would split or expand is quoted.
print_command() {
  local line='$' word
  for word in "$@"; do
    if [[ $word =~ ^[A-Za-z0-9_./:=@%+,-]+$ ]]; then line+=" $word"; else line+=" ${word@Q}"; fi
  done
  printf '\n%s\n' "$line"
}
show() {
  print_command vorn "$@"
  ./build/vorn "$@"
}
show list
printf '\n$ vorn list --json | head -n 24\n'
{ ./build/vorn list --json | head -n 24; } || true
show list --include-resolved --group-by none --top 4
show search crash
show search Type: Feature
show board list
show user me
show user list
show open DEMO-2

# ---- article list, inspect, pull, push ----
cd "$WORK"
VORN="$OLDPWD/build/vorn"
showa() {
  print_command vorn "$@"
  "$VORN" "$@"
}
showa article list
showa article inspect DEMO-A-1
showa article pull DEMO-A-1
printf '\n$ cat DEMO-A-1.md\n'
cat DEMO-A-1.md
printf '\n$ echo "Ask in the #help channel." >> DEMO-A-1.md\n'
echo "Ask in the #help channel." >> DEMO-A-1.md
showa article push DEMO-A-1.md
showa article push DEMO-A-1.md
showa article inspect DEMO-A-1
cd "$OLDPWD"

# issue create, comment, set-state, inspect, history, delete: a round trip on one new issue.
show issue create --project DEMO --summary "Export the issue list as CSV" --type Feature --assignee jane.doe
show issue comment DEMO-13 Starting with the column order of vorn list.
show issue set-state DEMO-13 In Progress
show --dry-run issue set-estimation DEMO-13 240
show issue inspect DEMO-13
show issue history DEMO-13
show issue delete DEMO-13 -y
# issue tag, link and attachment commands
show issue tag add DEMO-2 needs-review
show issue link DEMO-2 DEMO-7 --type depend
printf 'Notes from the demo.\n' >"$WORK/notes.txt"
show issue attachment add DEMO-2 "$WORK/notes.txt"
show issue attachment list DEMO-2
show issue attachment get DEMO-2 notes.txt --output "$WORK/notes-copy.txt"
# work, sprint and project commands
show work add DEMO-2 45 Wrote the fix for the missing folder
show work list DEMO-2
show work check
show sprint list --board "Demo Board"
show sprint current --board "Demo Board"
show project show DEMO
show project states DEMO
