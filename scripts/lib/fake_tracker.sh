# Shared by the demo and the benchmarks: the fake tracker on a free loopback
# port, a configuration home that points vorn at it, and clean-up on exit.
# Source it with FAKE_TRACKER set to the program's path. It sets WORK (a
# temporary folder removed on exit); start_fake_tracker sets TRACKER_PID, PORT,
# BASE_URL, TOKEN and exports XDG_CONFIG_HOME.

WORK="$(mktemp -d)"
TRACKER_PID=""
cleanup() {
  if [ -n "$TRACKER_PID" ]; then kill "$TRACKER_PID" 2>/dev/null || true; wait "$TRACKER_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

# start_fake_tracker INSTANCE TOKEN [fake-tracker options...]: starts it, waits
# for the port it prints first, and writes what `vorn auth login` would save:
# the instance file with the URL and token, and the default pointer to it.
start_fake_tracker() {
  local instance="$1"
  TOKEN="$2"
  shift 2
  "$FAKE_TRACKER" --token "$TOKEN" "$@" >"$WORK/tracker.out" 2>"$WORK/tracker.err" &
  TRACKER_PID=$!
  PORT=""
  for _ in $(seq 1 200); do
    PORT="$(head -n 1 "$WORK/tracker.out" 2>/dev/null || true)"
    [ -n "$PORT" ] && break
    if ! kill -0 "$TRACKER_PID" 2>/dev/null; then break; fi
    sleep 0.05
  done
  if [ -z "$PORT" ]; then
    echo "the fake tracker did not start:" >&2
    cat "$WORK/tracker.err" >&2
    exit 1
  fi
  BASE_URL="http://127.0.0.1:$PORT"
  export XDG_CONFIG_HOME="$WORK/config"
  unset VORNCTL_CONFIG VORNCTL_INSTANCE VORN_LOG
  local store="$XDG_CONFIG_HOME/vornctl"
  mkdir -p "$store"
  chmod 700 "$XDG_CONFIG_HOME" "$store"
  (
    umask 077
    printf 'url: %s\ntoken: %s\n' "$BASE_URL" "$TOKEN" >"$store/config-$instance.yml"
    printf 'default: %s\n' "$instance" >"$store/config.yml"
  )
}
