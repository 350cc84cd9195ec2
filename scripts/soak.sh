#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Soak test: RUNS removals (default 10000) through the five exports on varied
# generated pages; fails on any broken check or on a memory block left live
# at the end.
#   scripts/soak.sh [RUNS]              release build in build-soak/
#   scripts/soak.sh --sanitize [RUNS]   AddressSanitizer (heap leaks too) + UBSan
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--sanitize" ]; then
  shift
  dir=build-soak-asan
  flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
  cmake -S tests/soak -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_SANITIZE=address,undefined \
        -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" >/dev/null
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
else
  dir=build-soak
  cmake -S tests/soak -B "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$dir" -j "$(nproc)" --target ostrel_soak
"$dir/ostrel_soak" "${1:-10000}"
