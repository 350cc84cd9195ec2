#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Source coverage of the library and the image layer reached by the corpus
# that fuzz/run.sh grew: builds the targets with llvm-cov instrumentation in
# build-fuzz-cov/, runs every input of build-fuzz/corpus/<target>/ once and
# prints the per-file report.
#   fuzz/coverage.sh [TARGET...]   default: every target with a corpus
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=$root/build-fuzz/corpus
build=$root/build-fuzz-cov
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for t in osr_run_fuzzer image_load_fuzzer dib_convert_fuzzer; do
    [ -d "$corpus/$t" ] && targets+=("$t")
  done
fi
CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOSTREL_FUZZ_COVERAGE=ON >/dev/null
objects=()
for t in "${targets[@]}"; do
  cmake --build "$build" -j "$(nproc)" --target "$t" >/dev/null
  LLVM_PROFILE_FILE="$build/$t.profraw" "$build/$t" -runs=0 "$corpus/$t" >/dev/null 2>&1
  objects+=(-object "$build/$t")
done
llvm-profdata merge -sparse "$build"/*.profraw -o "$build/corpus.profdata"
llvm-cov report -instr-profile="$build/corpus.profdata" "${objects[@]:1}" \
  -object "$build/ostrel/library/libostrel.so" \
  "$root/library/src" "$root/imagekit/src"
