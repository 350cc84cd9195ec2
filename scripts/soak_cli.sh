#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Memory soak of the ostrel tool: one long batch of generated 300-dpi A4 G4
# pages (symbolic links to a few files, so the disk holds little), its
# resident memory sampled as it runs. Fails when the memory keeps growing
# instead of levelling off.
#   scripts/soak_cli.sh [FILES] [BUILD]     default 20000 files, build/
set -euo pipefail
cd "$(dirname "$0")/.."
files=${1:-20000}
build=${2:-build}
tool=$build/cli/ostrel
maker=$build/cli/ostrel_make_form_pages
if [ ! -x "$tool" ] || [ ! -x "$maker" ]; then
  cmake --build "$build" -j "$(nproc)" --target ostrel_cli ostrel_make_form_pages >/dev/null
fi
exec python3 - "$tool" "$maker" "$files" <<'PY'
import os, shutil, subprocess, sys, tempfile, threading, time

tool, maker, files = sys.argv[1], sys.argv[2], int(sys.argv[3])
work = tempfile.mkdtemp(prefix="ostrel-soak-")
try:
    os.makedirs(f"{work}/pages")
    subprocess.run([maker, f"{work}/pages", "4"], check=True, stdout=subprocess.DEVNULL)
    pages = sorted(os.listdir(f"{work}/pages"))
    os.makedirs(f"{work}/in")
    os.makedirs(f"{work}/out")
    with open(f"{work}/list", "w") as listing:
        for i in range(files):
            name = f"{work}/in/p{i:06d}.tif"
            os.symlink(f"{work}/pages/{pages[i % len(pages)]}", name)
            listing.write(name + "\n")
    process = subprocess.Popen([tool, "remove", "--files-from", f"{work}/list", "-d",
                                f"{work}/out", "-q", "-j", "2"])
    done = threading.Event()

    def sweep():  # outputs are not kept: the disk needs only a few at a time
        while not done.wait(0.2):
            for name in os.listdir(f"{work}/out"):
                if not name.startswith("."):
                    try:
                        os.remove(f"{work}/out/{name}")
                    except FileNotFoundError:
                        pass

    sweeper = threading.Thread(target=sweep)
    sweeper.start()
    samples = []
    while process.poll() is None:
        try:
            with open(f"/proc/{process.pid}/status") as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        samples.append(int(line.split()[1]) / 1024)
        except FileNotFoundError:
            break
        time.sleep(0.05)
    done.set()
    sweeper.join()
    if process.returncode != 0:
        sys.exit(f"the batch failed with exit status {process.returncode}")
    if len(samples) < 20:
        sys.exit(f"too few memory samples ({len(samples)}); use a longer batch")
    # Resident memory after the start (second fifth of the run) against the
    # end (last fifth): a batch in bounded memory levels off.
    fifth = len(samples) // 5
    early = max(samples[fifth:2 * fifth])
    late = max(samples[4 * fifth:])
    print(f"{files} files: resident memory {early:.0f} MB early, {late:.0f} MB late, "
          f"{max(samples):.0f} MB at most ({len(samples)} samples)")
    if late > early * 1.15 + 8:
        sys.exit("FAIL: the resident memory kept growing")
finally:
    shutil.rmtree(work, ignore_errors=True)
PY
