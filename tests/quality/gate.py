#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Quality gate of the enhanced removal: runs `ostrel remove --mode enhanced`
on the pages in tests/quality/pages and fails when any page falls below the
figures it reached when they were set (about a point under them), or a page
without box rows loses a single pixel.

  gate.py TOOL [--pages DIR] [--work DIR]

Pages with truth (NAME.png with NAME.truth.png, the handwriting, NAME.frame.png,
the box frames, and NAME.rules.png, lines that must stay) are scored for
frame removed and characters kept; pages without truth hold no box rows, and
the ink taken from them is counted. Needs python3 with numpy and Pillow.
"""
import argparse
import glob
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

# Floors for the enhanced mode, page by page: frame removed % and characters
# kept %, about a point under what each page reached when they were set
# (measured: dev_003 98.2 / 99.0, dev_007 95.1 / 97.3, dev_011 91.4 / 98.5,
# double_001 99.0 / 99.5, thick_001 98.2 / 96.5). dev_011 had 93.4 while
# lines were erased past a row's last wall: the end of its skewed stacked
# rows, whose last walls are not found, now keeps its lines. A page with box rows that
# is not in the table fails: its floors are to be set when it is added.
PAGE_FLOORS = {
    "dev_003": (97.0, 98.0),
    "dev_007": (94.0, 96.3),
    "dev_011": (90.4, 97.5),
    "double_001": (98.0, 98.5),
    "thick_001": (97.2, 95.5),
}
# Over all pages with box rows (measured: frame removed 97.6 %, characters
# kept 98.0 %, boxF1 97.8).
MIN_BOX_F1 = 97.0
MIN_RULES_KEPT = 99.9
# Pages without box rows (tables, ruled grids, and printed forms with bold
# headings and black section bars) lose nothing; no page gains ink.
MAX_NEGATIVE_ERASED_PIXELS = 0
MAX_STRAY = 0


def ink(path):
    return np.asarray(Image.open(path).convert("L")) < 128


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tool")
    ap.add_argument("--pages", default=os.path.join(os.path.dirname(__file__), "pages"))
    ap.add_argument("--work")
    a = ap.parse_args()
    inputs = sorted(p for p in glob.glob(os.path.join(a.pages, "*.png"))
                    if os.path.basename(p).count(".") == 1)
    work = a.work or tempfile.mkdtemp(prefix="ostrel-gate-")
    subprocess.run([a.tool, "remove", "-q", "-j", "1", "--mode", "enhanced", "-d", work] + inputs,
                   check=True)
    checks = []  # (what, value, passed, limit)
    total = {"frame": 0, "frame_removed": 0, "chars": 0, "chars_kept": 0, "rules": 0,
             "rules_kept": 0}
    for path in inputs:
        name = os.path.basename(path)[:-4]
        stem = path[:-4]
        before = ink(path)
        after = ink(os.path.join(work, os.path.basename(path)))
        stray = int((after & ~before).sum())
        checks.append((name + " stray pixels", stray, stray <= MAX_STRAY, "<= %d" % MAX_STRAY))
        if not os.path.exists(stem + ".truth.png"):
            erased = int((before & ~after).sum())
            checks.append((name + " pixels erased", erased, erased <= MAX_NEGATIVE_ERASED_PIXELS,
                           "<= %d" % MAX_NEGATIVE_ERASED_PIXELS))
            continue
        truth, mask = ink(stem + ".truth.png"), ink(stem + ".frame.png")
        f = mask & ~truth
        c = truth & before
        page = {"frame": int(f.sum()), "frame_removed": int((f & ~after).sum()),
                "chars": int(c.sum()), "chars_kept": int((c & after).sum()),
                "rules": 0, "rules_kept": 0}
        if os.path.exists(stem + ".rules.png"):
            r = ink(stem + ".rules.png") & before & ~truth
            page["rules"], page["rules_kept"] = int(r.sum()), int((r & after).sum())
        for key in total:
            total[key] += page[key]
        fr = 100.0 * page["frame_removed"] / max(page["frame"], 1)
        ck = 100.0 * page["chars_kept"] / max(page["chars"], 1)
        min_fr, min_ck = PAGE_FLOORS.get(name, (101.0, 101.0))
        checks.append((name + " frame removed %", fr, fr >= min_fr, ">= %.1f" % min_fr))
        checks.append((name + " characters kept %", ck, ck >= min_ck, ">= %.1f" % min_ck))
    fr = 100.0 * total["frame_removed"] / max(total["frame"], 1)
    ck = 100.0 * total["chars_kept"] / max(total["chars"], 1)
    f1 = 2 * fr * ck / (fr + ck) if fr + ck else 0.0
    rk = 100.0 * total["rules_kept"] / total["rules"] if total["rules"] else 100.0
    checks.append(("all pages boxF1 %", f1, f1 >= MIN_BOX_F1, ">= %.1f" % MIN_BOX_F1))
    checks.append(("all pages rules kept %", rk, rk >= MIN_RULES_KEPT, ">= %.1f" % MIN_RULES_KEPT))
    failed = False
    for name, value, ok, limit in checks:
        print("%-32s %8.2f  %-8s %s" % (name, value, limit, "ok" if ok else "FAILED"))
        failed = failed or not ok
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
