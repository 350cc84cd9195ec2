#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Pages per second of the ostrel tool on generated 300-dpi A4 form pages, G4
# TIFF in and out, at -j 1 and -j 2, and the share of the time spent in the
# removal itself (the rest is decoding, conversion, encoding and writing): of
# the tool's CPU time, and of the time from reading a file to its output
# being in place (which includes the wait for the disk).
#   scripts/bench_cli.sh [PAGES]        default 200 pages, one file each
# OSTREL_BENCH_BUILD names the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
pages=${1:-200}
build=${OSTREL_BENCH_BUILD:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target ostrel_cli ostrel_make_form_pages >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"
"$build/cli/ostrel_make_form_pages" "$work/in" "$pages"
python3 - "$build/cli/ostrel" "$work" "$pages" <<'PY'
import glob, json, resource, subprocess, sys, time

tool, work, pages = sys.argv[1], sys.argv[2], int(sys.argv[3])
inputs = sorted(glob.glob(work + "/in/*.tif"))
print(f"{pages} pages of 2480 x 3508 (A4, 300 dpi), G4 TIFF in and out")
for jobs in (1, 2):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    subprocess.run([tool, "remove", *inputs, "-d", f"{work}/out{jobs}", "-j", str(jobs), "-q",
                    "--report", f"{work}/report{jobs}.json"], check=True)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    report = json.load(open(f"{work}/report{jobs}.json"))
    removal = sum(p["removalSeconds"] for f in report["files"] for p in f["pages"])
    total = sum(f["seconds"] for f in report["files"])
    print(f"-j {jobs}: {pages / wall:6.1f} pages/s, {1000 * cpu / pages:5.1f} ms CPU per page, "
          f"removal {100 * removal / cpu:4.1f}% of the CPU time, "
          f"{100 * removal / total:4.1f}% of the time per file")
PY
