#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the image layer and the tool without their copyleft libraries
# (Poppler, jbig2dec, libemf2svg: the README's "Licences"), checks that none
# of them is linked, and runs the tests of the layer and the tool. Their PDF
# tests run too: scan pages read and written through qpdf and the layer's own
# codecs, and pages that would need rendering refused with the reason.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-apache
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DOSTREL_WITH_POPPLER=OFF -DOSTREL_WITH_JBIG2=OFF \
      -DOSTREL_WITH_EMF=OFF -DOSTREL_BUILD_BENCH=OFF -DOSTREL_BUILD_DEMO=OFF -DOSTREL_BUILD_PYTHON=OFF
cmake --build "$dir" -j "$(nproc)" --target ostrel_cli ostrel_cli_tests ostrel_imagekit_tests
if ldd "$dir/cli/ostrel" | grep -E "poppler|jbig2|emf2svg"; then
  echo "test_without_copyleft: the tool links a copyleft library" >&2
  exit 1
fi
"$dir/cli/ostrel" --version
# The PDF tests need qpdf alone: without them this build would test no PDF.
for tests in imagekit/ostrel_imagekit_tests cli/ostrel_cli_tests; do
  listed=$("$dir/tests/$tests" --gtest_list_tests)
  if ! grep -qE "^(PdfRead|ToolPdf)\." <<<"$listed"; then
    echo "test_without_copyleft: $tests holds no PDF tests (they need qpdf)" >&2
    exit 1
  fi
done
"$dir/tests/imagekit/ostrel_imagekit_tests"
"$dir/tests/cli/ostrel_cli_tests"
