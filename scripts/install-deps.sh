#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs (as root, with apt-get) the Debian 12 packages that Ostrel's build,
# tools, demo and tests need; packages already present are skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(build-essential cmake g++ clang libgtest-dev libgmock-dev libbenchmark-dev python3 valgrind)
while read -r p; do
  case "$p" in ''|'#'*) ;; *) packages+=("$p") ;; esac
done < .ci/packages
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
