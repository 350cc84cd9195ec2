#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Fails when a test group that needs an optional package is missing from a
# build's test list: without qpdf, Poppler, pybind11, Python or Qt the build
# leaves such groups out without a word, and the suite would pass without
# them. CI runs this on its full build.
#   scripts/check_test_groups.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
listed=$(ctest --test-dir "$dir" -N)
missing=0
# group (a test name prefix) and what it needs
while read -r group needs; do
  if ! grep -qE "Test +#[0-9]+: $group" <<<"$listed"; then
    name=${group//\\/}
    echo "check_test_groups: no ${name%\$} tests in $dir (they need $needs)" >&2
    missing=1
  fi
done <<'GROUPS'
PdfRead\. qpdf
PdfWrite\. qpdf
ToolPdf\. qpdf
python$ pybind11 and Python
demo_ Qt 6
EnhancedGolden/ the tool's image libraries (imagekit)
GROUPS
exit $missing
