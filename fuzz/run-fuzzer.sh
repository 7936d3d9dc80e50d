#!/bin/sh
# Runs a fuzz target from its committed seeds for a fixed number of runs with a
# fixed seed, so a CI run is repeatable. The seeds are only read: new inputs and
# any crash file go to the scratch folder.
set -eu
fuzzer=$1 runs=$2 seeds=$3 scratch=$4
rm -rf "$scratch"
mkdir -p "$scratch"
exec "$fuzzer" -runs="${FUZZ_RUNS:-$runs}" -seed=1 -max_len=65536 -rss_limit_mb=2048 -artifact_prefix="$scratch/" \
    "$scratch" "$seeds"
