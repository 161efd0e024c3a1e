#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# (preset "asan", folder build-asan) and runs it. The end-to-end tests run the
# instrumented vorn, so a finding in the program fails its test as well.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh tests fuzz
source scripts/lib/build_jobs.sh
cap_build_jobs 2000
cmake --preset asan
cmake --build --preset asan
ctest --preset asan -j "$(nproc)"
