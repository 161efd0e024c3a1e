#!/usr/bin/env bash
# Installs what is missing, builds vorn and shows it at work against the
# bundled fake tracker (sample data, loopback only, stopped at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
./build/vorn --version

FAKE_TRACKER=./build/tests/fake-tracker
source scripts/lib/fake_tracker.sh
start_fake_tracker demo "demo-token-$RANDOM$RANDOM"

show() {
  printf '\n$ vorn %s\n' "$*"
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

# work, sprint and project commands
show work add DEMO-2 45 Wrote the fix for the missing folder
show work list DEMO-2
show work check
show sprint list --board "Demo Board"
show sprint current --board "Demo Board"
show project show DEMO
show project states DEMO
