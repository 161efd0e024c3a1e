#!/usr/bin/env bash
# Start-up cost: `vorn --version` against `curl --version` (both load libcurl
# and its dependencies). Uses hyperfine when installed, else a timed loop.
#
#   bench/startup.sh [runs (300)]
set -euo pipefail
RUNS="${1:-300}"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
VORN="${BUILD:-$ROOT/build}/vorn"
[ -x "$VORN" ] || { echo "missing $VORN: build first" >&2; exit 1; }
CURL="$(command -v curl)"

if command -v hyperfine >/dev/null; then
  out="$(mktemp)"
  trap 'rm -f "$out"' EXIT
  hyperfine -N --warmup 20 --runs "$RUNS" --export-json "$out" "$VORN --version" "$CURL --version" >/dev/null
  python3 - "$out" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
vorn, curl = r[0], r[1]
for name, x in (("vorn --version", vorn), ("curl --version", curl)):
    print(f"{name:16} mean {x['mean']*1000:7.3f} ms  median {x['median']*1000:7.3f} ms  (± {x['stddev']*1000:.3f})")
print(f"ratio vorn/curl: mean {vorn['mean']/curl['mean']:.3f}, median {vorn['median']/curl['median']:.3f}")
PY
else
  per_run_us() {  # mean microseconds per run over RUNS runs
    local i start end
    "$@" >/dev/null
    start="$(date +%s%N)"
    for i in $(seq 1 "$RUNS"); do "$@" >/dev/null; done
    end="$(date +%s%N)"
    echo $(((end - start) / 1000 / RUNS))
  }
  v="$(per_run_us "$VORN" --version)"
  c="$(per_run_us "$CURL" --version)"
  awk -v v="$v" -v c="$c" 'BEGIN {
    printf "vorn --version   mean %7.3f ms\ncurl --version   mean %7.3f ms\nratio vorn/curl: %.3f (timed loop; install hyperfine for finer figures)\n", v / 1000, c / 1000, v / c }'
fi
