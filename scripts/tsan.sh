#!/usr/bin/env bash
# Builds the two-thread concurrency test and the tool's batch tests with
# ThreadSanitizer in build-tsan/ and runs them: any data race between
# removals on different threads, or between the tool's workers, fails them.
#   scripts/tsan.sh
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-tsan
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_SANITIZE=thread \
      -DOSTREL_BUILD_BENCH=OFF -DOSTREL_BUILD_DEMO=OFF -DOSTREL_BUILD_PYTHON=OFF \
      >/dev/null
cmake --build "$dir" -j "$(nproc)" --target ostrel_concurrency_tests ostrel_cli_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
ctest --test-dir "$dir" -R '^(TwoThreads|Tool|ToolFaults|BatchOptions)\.' --output-on-failure
