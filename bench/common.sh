# Shared by the benchmark scripts: the build, a fake tracker on a free
# loopback port, and a configuration home that points vorn at it.
# Source it; it sets VORN, FAKE_TRACKER, WORK (a temporary folder removed on
# exit) and, after start_tracker, PORT, BASE_URL, TOKEN and XDG_CONFIG_HOME.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BUILD:-$ROOT/build}"
VORN="$BUILD/vorn"
FAKE_TRACKER="$BUILD/tests/fake-tracker"
for program in "$VORN" "$FAKE_TRACKER"; do
  if [ ! -x "$program" ]; then
    echo "missing $program: build first (cmake --preset default && cmake --build --preset default)" >&2
    exit 1
  fi
done

WORK="$(mktemp -d)"
TRACKER_PID=""
cleanup() {
  if [ -n "$TRACKER_PID" ]; then kill "$TRACKER_PID" 2>/dev/null || true; wait "$TRACKER_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

# start_tracker [fake-tracker options...]: starts it, waits for its port.
start_tracker() {
  TOKEN="bench-token"
  "$FAKE_TRACKER" --token "$TOKEN" "$@" >"$WORK/tracker.out" 2>"$WORK/tracker.err" &
  TRACKER_PID=$!
  for _ in $(seq 1 200); do
    PORT="$(head -n 1 "$WORK/tracker.out" 2>/dev/null || true)"
    [ -n "$PORT" ] && break
    if ! kill -0 "$TRACKER_PID" 2>/dev/null; then cat "$WORK/tracker.err" >&2; exit 1; fi
    sleep 0.05
  done
  [ -n "$PORT" ] || { echo "the fake tracker did not report its port" >&2; exit 1; }
  BASE_URL="http://127.0.0.1:$PORT"
  export XDG_CONFIG_HOME="$WORK/config"
  mkdir -p "$XDG_CONFIG_HOME/vornctl"
  chmod 700 "$XDG_CONFIG_HOME" "$XDG_CONFIG_HOME/vornctl"
  printf 'url: %s\ntoken: %s\n' "$BASE_URL" "$TOKEN" >"$XDG_CONFIG_HOME/vornctl/config-bench.yml"
  printf 'default: bench\n' >"$XDG_CONFIG_HOME/vornctl/config.yml"
  chmod 600 "$XDG_CONFIG_HOME/vornctl/"*.yml
  unset VORNCTL_CONFIG VORNCTL_INSTANCE VORN_LOG
}

# A field of the tracker's /__stats answer.
tracker_stat() {
  curl -s "$BASE_URL/__stats" | python3 -c "import json,sys; print(json.load(sys.stdin)['$1'])"
}

# Nanoseconds since the epoch.
now_ns() { date +%s%N; }

# median of the numbers given as arguments
median() {
  printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { if (NR % 2) print a[(NR + 1) / 2]; else print (a[NR / 2] + a[NR / 2 + 1]) / 2 }'
}
