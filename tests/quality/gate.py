#!/usr/bin/env python3
"""Quality gate of the enhanced removal: runs `ostrel remove --mode enhanced`
on the pages in tests/quality/pages and fails when it falls below the figures
it reached when they were set (a point or two under them).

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

# Floors for the enhanced mode on these pages (measured: frame removed 97.6 %,
# characters kept 98.0 %, boxF1 97.8, nothing erased without box rows; see
# scripts/quality.sh for the full sets).
MIN_FRAME_REMOVED = 96.0
MIN_CHARS_KEPT = 96.5
MIN_BOX_F1 = 96.0
MIN_RULES_KEPT = 99.9
MAX_NEGATIVE_ERASED = 0.5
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
    frame = frame_removed = chars = chars_kept = rules = rules_kept = stray = 0
    neg_in = neg_out = 0
    for path in inputs:
        stem = path[:-4]
        before = ink(path)
        after = ink(os.path.join(work, os.path.basename(path)))
        stray += int((after & ~before).sum())
        if not os.path.exists(stem + ".truth.png"):
            neg_in += int(before.sum())
            neg_out += int((after & before).sum())
            continue
        truth, mask = ink(stem + ".truth.png"), ink(stem + ".frame.png")
        f = mask & ~truth
        c = truth & before
        frame += int(f.sum())
        frame_removed += int((f & ~after).sum())
        chars += int(c.sum())
        chars_kept += int((c & after).sum())
        if os.path.exists(stem + ".rules.png"):
            r = ink(stem + ".rules.png") & before & ~truth
            rules += int(r.sum())
            rules_kept += int((r & after).sum())
    fr = 100.0 * frame_removed / max(frame, 1)
    ck = 100.0 * chars_kept / max(chars, 1)
    f1 = 2 * fr * ck / (fr + ck) if fr + ck else 0.0
    rk = 100.0 * rules_kept / rules if rules else 100.0
    erased = 100.0 * (neg_in - neg_out) / max(neg_in, 1)
    checks = [
        ("frame removed %", fr, fr >= MIN_FRAME_REMOVED, ">= %.1f" % MIN_FRAME_REMOVED),
        ("characters kept %", ck, ck >= MIN_CHARS_KEPT, ">= %.1f" % MIN_CHARS_KEPT),
        ("boxF1 %", f1, f1 >= MIN_BOX_F1, ">= %.1f" % MIN_BOX_F1),
        ("rules kept %", rk, rk >= MIN_RULES_KEPT, ">= %.1f" % MIN_RULES_KEPT),
        ("stray pixels", stray, stray <= MAX_STRAY, "<= %d" % MAX_STRAY),
        ("erased without box rows %", erased, erased <= MAX_NEGATIVE_ERASED,
         "<= %.1f" % MAX_NEGATIVE_ERASED),
    ]
    failed = False
    for name, value, ok, limit in checks:
        print("%-28s %8.2f  %-8s %s" % (name, value, limit, "ok" if ok else "FAILED"))
        failed = failed or not ok
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
