# Shared by the benchmark scripts: the build, a fake tracker on a free
# loopback port, and a configuration home that points vorn at it.
# Source it; it sets VORN, FAKE_TRACKER, WORK (a temporary folder removed on
# exit) and, after start_tracker, PORT, BASE_URL, TOKEN and XDG_CONFIG_HOME;
# stop_tracker ends that tracker.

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

source "$ROOT/scripts/lib/fake_tracker.sh"

# start_tracker [fake-tracker options...]
start_tracker() { start_fake_tracker bench bench-token "$@"; }

# Stops the tracker start_tracker started, so that another can take its place.
stop_tracker() {
  kill "$TRACKER_PID" 2>/dev/null || true
  wait "$TRACKER_PID" 2>/dev/null || true
  TRACKER_PID=""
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
