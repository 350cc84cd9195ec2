#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds Ostrel and runs the whole test suite.
#   scripts/test.sh             release build in build/
#   scripts/test.sh --sanitize  AddressSanitizer + UBSan build in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DOSTREL_SANITIZE=address,undefined \
        -DOSTREL_BUILD_BENCH=OFF -DOSTREL_BUILD_DEMO=OFF -DOSTREL_BUILD_PYTHON=ON
  # Allocation failures are part of what the tests check: let malloc return null.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1
  # The font library's process-wide caches (PDF rendering) are never freed.
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
else
  dir=build
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$dir" -j "$jobs"
ctest --test-dir "$dir" --output-on-failure -j "$jobs"
