#!/usr/bin/env bash
# Builds Ostrel and removes the boxes from the sample form in samples/.
# The cleaned page is written to out/form-small.clean.pbm (and .png).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target remove_boxes_pbm
mkdir -p out
./build/examples/remove_boxes_pbm samples/form-small.pbm out/form-small.clean.pbm
python3 tools/make_samples.py --png out/form-small.clean.pbm out/form-small.clean.png
