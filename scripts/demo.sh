#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds Ostrel and removes the boxes from the sample form in samples/ with
# the command-line tool. Writes out/form-small.clean.pbm and .png, the overlay
# out/form-small.overlay.png (kept ink black, erased pixels red) and the
# report out/form-small.json.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target ostrel_cli remove_boxes_pbm
mkdir -p out
./build/cli/ostrel remove samples/form-small.pbm -o out/form-small.clean.pbm \
  --overlay out --report out/form-small.json
./build/cli/ostrel remove samples/form-small.pbm -o out/form-small.clean.png --quiet
echo "wrote out/form-small.clean.pbm, out/form-small.clean.png, out/form-small.overlay.png, out/form-small.json"
