#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh tests
source scripts/lib/build_jobs.sh
cap_build_jobs 1500
cmake --preset default
cmake --build --preset default
ctest --preset default -j "$(nproc)"
