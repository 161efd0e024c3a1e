#!/usr/bin/env bash
# Installs what is missing, builds vorn and shows it at work.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
./build/vorn --version
