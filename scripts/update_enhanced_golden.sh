#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Writes the expected results and stage reports of the enhanced golden pages
# (tests/golden_enhanced/NAME.expected.png and NAME.stages) from the current
# build, for the pages listed in tests/golden_enhanced/pages. Run it after a
# change of the enhanced rules that is meant, look at the differences
# (git diff --stat, the stage reports), and commit them with the change.
#   scripts/update_enhanced_golden.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
cmake --build "$dir" -j2 --target ostrel_golden_enhanced_tests
OSTREL_UPDATE_ENHANCED_GOLDEN=1 "$dir/tests/golden_enhanced/ostrel_golden_enhanced_tests" \
  --gtest_filter='EnhancedGolden/*' --gtest_brief=1
git status --short tests/golden_enhanced
