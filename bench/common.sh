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

# record_and_replay OUTPUT VORN-ARGS...: runs vorn once with VORN-ARGS (its
# output into OUTPUT), records the URLs it asked for, and writes
# $WORK/curl.cfg, a curl configuration fetching exactly those URLs in the same
# order with the same headers. Then checks that curl, like vorn, uses one
# connection for all of them. Sets REQUESTS and prints the connection counts.
record_and_replay() {
  local output="$1"
  shift
  local before_requests before_connections after_connections connections c0 c1
  before_requests="$(tracker_stat requests)"
  before_connections="$(tracker_stat connections)"
  "$VORN" "$@" >"$output"
  after_connections="$(tracker_stat connections)"
  # Both /__stats requests came on connections of their own.
  connections=$((after_connections - before_connections - 1))
  curl -s "$BASE_URL/__requests?from=$before_requests" >"$WORK/targets.json"
  python3 - "$WORK/targets.json" "$BASE_URL" "$TOKEN" >"$WORK/curl.cfg" <<'PY'
import json, sys
targets = json.load(open(sys.argv[1]))
base, token = sys.argv[2], sys.argv[3]
# The headers vorn sends: Authorization and Accept, no User-Agent.
print('silent\nhttp1.1\ngloboff')
print(f'header = "Authorization: Bearer {token}"')
print('header = "Accept: application/json"')
print('user-agent = ""')
for t in targets:
    print(f'url = "{base}{t}"')
PY
  REQUESTS="$(grep -c '^url' "$WORK/curl.cfg")"
  echo "requests per command: $REQUESTS"
  c0="$(tracker_stat connections)"
  curl -K "$WORK/curl.cfg" >/dev/null
  c1="$(tracker_stat connections)"
  echo "connections: vorn $connections, curl $((c1 - c0 - 1))"
}
