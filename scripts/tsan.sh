#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the two-thread concurrency test and the tool's batch tests with
# ThreadSanitizer in build-tsan/ and runs them: any data race between
# removals on different threads, or between the tool's workers (the PDF
# batch with two workers among them), fails them. Each group must match
# tests: a renamed one fails the run instead of passing unseen.
#   scripts/tsan.sh
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-tsan
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_SANITIZE=thread \
      -DOSTREL_BUILD_BENCH=OFF -DOSTREL_BUILD_DEMO=OFF -DOSTREL_BUILD_PYTHON=OFF \
      >/dev/null
cmake --build "$dir" -j "$(nproc)" --target ostrel_concurrency_tests ostrel_cli_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
for group in 'TwoThreads\.' 'Tool\.' 'ToolFaults\.' 'BatchOptions\.' \
             'ToolPdf\.BatchIntoAFolderWithTwoJobs'; do
  ctest --test-dir "$dir" -R "^$group" --no-tests=error --output-on-failure
done
