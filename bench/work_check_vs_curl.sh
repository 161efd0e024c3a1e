#!/usr/bin/env bash
# `vorn work check` (today, and a given day, as text and as JSON) against the
# fake tracker serving N open issues of the token's user, half of them with
# work items, compared with curl fetching exactly the same URLs (the issue
# search, then each issue's work items), in the same order and with the same
# headers, in one process over one connection. Prints the medians (wall time
# and the process's CPU time), the ratios vorn/curl, the connections vorn
# opened per command and the peak memory. Figures only: nothing fails on
# timing.
#
#   bench/work_check_vs_curl.sh [N issues (1000)] [runs (7)]
set -euo pipefail
ISSUES="${1:-1000}"
RUNS="${2:-7}"
source "$(dirname "$0")/common.sh"

start_tracker --issues "$ISSUES"
echo "fake tracker on $BASE_URL with $ISSUES issues; $RUNS runs each (median)"

# One run of vorn work check, to learn the URLs it asks for and count its connections;
# curl must also use one connection for all of them.
record_and_replay "$WORK/check.txt" work check
echo "vorn work check listed $(grep -c '^- ' "$WORK/check.txt" || true) issues without work today"

# The generated work is dated on 2026-11-01 and 2026-11-02 (UTC).
python3 "$(dirname "$0")/measure.py" "$RUNS" \
  "curl=curl -K $WORK/curl.cfg" \
  "vorn work check=$VORN work check" \
  "vorn work check --date=$VORN work check --date 2026-11-02" \
  "vorn work check --json=$VORN work check --json"
