#!/usr/bin/env bash
# Installs what is missing, builds vorn and shows it at work against the
# bundled fake tracker (sample data, loopback only, stopped at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
./build/vorn --version

work="$(mktemp -d)"
tracker_pid=""
cleanup() {
  if [ -n "$tracker_pid" ]; then kill "$tracker_pid" 2>/dev/null || true; wait "$tracker_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The fake tracker picks a free port on 127.0.0.1 and prints it first.
token="demo-token-$RANDOM$RANDOM"
./build/tests/fake-tracker --token "$token" >"$work/tracker.out" 2>"$work/tracker.err" &
tracker_pid=$!
port=""
for _ in $(seq 1 100); do
  port="$(head -n 1 "$work/tracker.out" 2>/dev/null || true)"
  [ -n "$port" ] && break
  sleep 0.05
done
if [ -z "$port" ]; then
  echo "the fake tracker did not start:" >&2
  cat "$work/tracker.err" >&2
  exit 1
fi

# A configuration home of its own, holding what `vorn auth login` would save:
# the instance file with the URL and token, and the default pointer to it.
export XDG_CONFIG_HOME="$work/config"
unset VORNCTL_CONFIG VORNCTL_INSTANCE
store="$XDG_CONFIG_HOME/vornctl"
mkdir -p "$store"
chmod 700 "$XDG_CONFIG_HOME" "$store"
(
  umask 077
  printf 'url: http://127.0.0.1:%s\ntoken: %s\n' "$port" "$token" >"$store/config-demo.yml"
  printf 'default: demo\n' >"$store/config.yml"
)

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
