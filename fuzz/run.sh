#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) in
# build-fuzz/ and runs each one for SECONDS seconds on its corpus.
#
#   fuzz/run.sh SECONDS [TARGET...]   default: every target that was built
#
# FUZZ_JOBS=N runs N targets at once (default 1). FUZZ_TIMEOUT is the
# wall-clock limit of one input in seconds (default 120, generous for a
# loaded machine); slower inputs count as hangs. The corpus of a target grows
# in build-fuzz/corpus/<target>/ from the seeds of fuzz/make_corpus.py; logs
# are in build-fuzz/logs/. Exits non-zero when any target finds a crash, a
# leak, a timeout, an oversized allocation or a broken invariant: the input
# that did it is kept in build-fuzz/findings/. Replay one with
#   build-fuzz/<target> build-fuzz/findings/<file>
set -euo pipefail
seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
jobs=${FUZZ_JOBS:-1}

CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then
  for t in "$@"; do cmake --build "$build" -j "$(nproc)" --target "$t"; done
else
  cmake --build "$build" -j "$(nproc)"
fi

# Pillow writes the seeds of several image formats; use a Python that has it.
python=python3
for candidate in python3 /usr/bin/python3; do
  if "$candidate" -c 'import PIL' 2>/dev/null; then python=$candidate; break; fi
done
"$python" "$root/fuzz/make_corpus.py" "$build/seeds" >/dev/null

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for t in osr_run_fuzzer image_load_fuzzer dib_convert_fuzzer pdf_load_fuzzer g4_decode_fuzzer; do
    [ -x "$build/$t" ] && targets+=("$t")
  done
fi

# The image layer accepts images of up to 2^28 pixels, which its decoders may
# hold at 8 bytes a pixel: its target gets room for that, the others 1 GB.
malloc_limit_mb() {
  case $1 in
    image_load_fuzzer|pdf_load_fuzzer) echo 3072 ;;
    *) echo 1024 ;;
  esac
}

max_len() {
  case $1 in
    osr_run_fuzzer) echo 32768 ;;
    image_load_fuzzer|pdf_load_fuzzer) echo 65536 ;;
    *) echo 16384 ;;
  esac
}

mkdir -p "$build/findings" "$build/logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The font library that PDF rendering loads keeps process-wide caches until
# exit: the same suppressions as the test suite.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}

run_target() {
  local t=$1
  mkdir -p "$build/corpus/$t"
  "$build/$t" -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout="${FUZZ_TIMEOUT:-120}" \
    -rss_limit_mb=6144 -malloc_limit_mb="$(malloc_limit_mb "$t")" -print_final_stats=1 \
    -artifact_prefix="$build/findings/$t-" \
    "$build/corpus/$t" "$build/seeds/$t" >"$build/logs/$t.log" 2>&1
}

declare -A pid_of
failed=0
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$t" &
  pid_of[$t]=$!
done
for t in "${targets[@]}"; do
  if wait "${pid_of[$t]}"; then status=ok; else status=FINDING; failed=1; fi
  log=$build/logs/$t.log
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*' "$log" | tail -1 || true)
  echo "$t: $status, ${execs} executions, ${cov:-no coverage line} (log: $log)"
done
exit $failed
