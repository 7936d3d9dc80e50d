#!/usr/bin/env bash
# Installs what is missing, builds for Linux and for Windows (scripts/build-windows.sh:
# Qt for Windows the first time, 20 to 60 minutes on two cores, then from its
# cache), and runs every test, the Windows program's under Wine among them; then runs the unit,
# widget and sanitized end-to-end tests again in an AddressSanitizer +
# UndefinedBehaviorSanitizer build, and every fuzz target for a fixed number of
# runs. Any sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build test
bash scripts/build.sh
bash scripts/build-windows.sh
ctest --test-dir build --output-on-failure -j2 --timeout 600

# Sanitizers: a report aborts the test that caused it; leaks of the libraries
# below us that we cannot free are listed, with the reason, in the suppressions.
BUILD_DIR=build-asan bash scripts/build.sh -DLUMITAP_SANITIZE=ON
# No strict_string_checks: X keyboard libraries hand strndup buffers without a
# terminator, which that check reports although strndup stops at its bound.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0
ctest --test-dir build-asan --output-on-failure -j2 --timeout 600 -L 'unit|widgets|e2e'

# Fuzzing: the targets are built with clang from their own few sources.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMITAP_FUZZ=ON \
  -DLUMITAP_TESTS=OFF >/dev/null
cmake --build build-fuzz --target fuzzers -j"$(nproc)"
ctest --test-dir build-fuzz --output-on-failure -j2 --timeout 600
