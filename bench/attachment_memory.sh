#!/usr/bin/env bash
# Peak memory of attachment transfers against the loopback fake tracker:
# `issue attachment add` of a 300 MB file and `issue attachment get` of a
# 200 MB one. Both stream between the file and the connection, so the peak
# stays the same whatever the size (budget: 64 MB each).
#
#   bench/attachment_memory.sh
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/common.sh"
start_tracker
cd "$WORK"
# Sparse files: they take no room on the disk.
truncate -s 300M upload.bin
truncate -s 200M download.bin
"$VORN" issue attachment add DEMO-2 download.bin >/dev/null
mkdir got
echo "peak memory of attachment transfers (budget: 64 MB each)"
python3 "$HERE/measure.py" --peaks 1 \
  "add 300 MB=$VORN issue attachment add DEMO-1 upload.bin" \
  "get 200 MB=$VORN issue attachment get DEMO-2 download.bin --output got/download.bin"
cmp -s download.bin got/download.bin || { echo "the downloaded file differs from the uploaded one" >&2; exit 1; }
