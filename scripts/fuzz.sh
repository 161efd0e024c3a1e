#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz": clang with libFuzzer, ASan and UBSan)
# and runs them all at once, each for SECONDS (default 300) from its
# checked-in seeds in fuzz/corpus/NAME, each writing its own log
# (build-fuzz/logs/NAME.log). Inputs found along the way are kept in build-fuzz/corpus/NAME
# (the checked-in seeds are only read), so a later run goes on from there.
# An input that crashes a target is saved in build-fuzz/artifacts/ and fails
# the script.
#
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-300}"
case "$seconds" in ''|*[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2 ;; esac

bash scripts/install-deps.sh fuzz
source scripts/lib/build_jobs.sh
cap_build_jobs 2000
cmake --preset fuzz
cmake --build --preset fuzz

out=build-fuzz
mkdir -p "$out/artifacts" "$out/logs"
# All targets at once: the run takes SECONDS, not five times that.
names=()
pids=()
# A run cut short (an interrupt, a failing step) leaves no fuzzer behind.
stop_fuzzers() { [ "${#pids[@]}" -eq 0 ] || kill "${pids[@]}" 2>/dev/null || true; }
trap stop_fuzzers EXIT
for seeds in fuzz/corpus/*/; do
  name="$(basename "$seeds")"
  mkdir -p "$out/corpus/$name"
  # -timeout: one input taking this long counts as a hang.
  "$out/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$name-" "$out/corpus/$name" "$seeds" >"$out/logs/$name.log" 2>&1 &
  names+=("$name")
  pids+=("$!")
done

# The verdicts in a fixed order once each run has ended; a failed run shows
# the end of its own log, never mixed with the others' output.
passed=0
failed=0
for i in "${!names[@]}"; do
  name="${names[$i]}"
  log="$out/logs/$name.log"
  if wait "${pids[$i]}"; then
    passed=$((passed + 1))
    verdict=ok
  else
    failed=$((failed + 1))
    verdict=FAILED
    echo "--- fuzz_$name: last lines of $log"
    tail -n 60 "$log"
  fi
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  cover="$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 || true)"
  printf 'fuzz_%-16s %-6s %12s runs in %ss (%s)\n' "$name" "$verdict" "${runs:-?}" "$seconds" "${cover:-cov: ?}"
done
pids=()
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
