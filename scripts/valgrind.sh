#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs the C test of the exported interface, and a short soak through the five
# exports, under valgrind memcheck: any invalid access, use of uninitialised
# memory or leaked allocation fails it.
#   scripts/valgrind.sh [SOAK_RUNS]   (default 100)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-valgrind
cmake -S tests/soak -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j "$(nproc)" --target ostrel_c_abi_test ostrel_soak
memcheck=(valgrind --tool=memcheck --error-exitcode=1 --leak-check=full
          --show-leak-kinds=definite,indirect,possible
          --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes -q)
"${memcheck[@]}" "$dir/ostrel_c_abi_test"
"${memcheck[@]}" "$dir/ostrel_soak" "${1:-100}"
echo "valgrind: no error, no leak"
