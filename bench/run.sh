#!/usr/bin/env bash
# Builds Lumitap and its floors, measures them side by side on a private X server
# and sound server, and prints one table. Extra arguments go to bench/run.py
# (--scale 0.2 for a quick look).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build test
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$build_dir" -j"$(nproc)" --target bench
exec python3 bench/run.py --build "$build_dir" "$@"
