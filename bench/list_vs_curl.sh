#!/usr/bin/env bash
# `vorn list` and `vorn list --json` against the fake tracker serving N open
# issues (each in one or two sprints), compared with curl fetching exactly the
# same URLs, in the same order and with the same headers, in one process over
# one connection. Prints the medians (wall time and the process's CPU time),
# the ratios vorn/curl, the connections vorn opened per command and the peak
# memory. Then, against a tracker serving MEMORY_ISSUES issues (10,000 unless
# set; 0 skips it), the peak memory of `vorn list`, `list --json` and
# `list --json --custom-fields`, the figures of the memory budgets.
# Figures only: nothing fails on timing or memory.
#
#   [MEMORY_ISSUES=N] bench/list_vs_curl.sh [N issues (1000)] [runs (7)]
set -euo pipefail
ISSUES="${1:-1000}"
RUNS="${2:-7}"
MEMORY_ISSUES="${MEMORY_ISSUES:-10000}"
source "$(dirname "$0")/common.sh"

start_tracker --issues "$ISSUES"
echo "fake tracker on $BASE_URL with $ISSUES issues; $RUNS runs each (median)"

# One run of vorn list, to learn the URLs it asks for and count its connections;
# curl must also use one connection for all of them.
record_and_replay "$WORK/list.txt" list
tail -n 1 "$WORK/list.txt" | sed 's/^/vorn list printed: /'

# Medians of interleaved rounds: wall time, the process's own CPU time, and
# peak memory (maximum resident set size).
python3 "$(dirname "$0")/measure.py" "$RUNS" \
  "curl=curl -K $WORK/curl.cfg" \
  "vorn list=$VORN list" \
  "vorn list --json=$VORN list --json"

[ "$MEMORY_ISSUES" -gt 0 ] || exit 0
# Peak memory grows with the issues listed, so it is measured over a larger
# set than the timing; three rounds, the highest peak of each command.
stop_tracker
start_tracker --issues "$MEMORY_ISSUES"
echo
echo "peak memory over $MEMORY_ISSUES issues (budgets: list 40 MB, --json 48 MB, --custom-fields 1.10x --json)"
python3 "$(dirname "$0")/measure.py" --peaks 3 \
  "vorn list=$VORN list" \
  "vorn list --json=$VORN list --json" \
  "vorn list --json --custom-fields=$VORN list --json --custom-fields"
