#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""What the removal buys a recognizer: pages of rows of character boxes that
hold printed digits (several fonts, some digits sitting on the bottom line,
some rows skewed, lines of 1-3 px), and a reader that has Tesseract read each
row (one text line, digits only) and counts the digits it gets right.

  digit_rows.py make --out DIR [--pages N] [--seed S]
  digit_rows.py read PAGES_DIR [OUT_DIR]

`make` writes NAME.png and NAME.json (each row's place on the page and its
digits). `read` crops every row from OUT_DIR/NAME.png (the pages themselves
when OUT_DIR is left out), has `tesseract --psm 7` read it with only the
digits allowed, and prints the share of digits read right: the digits of the
row less the edits (missed, wrong or extra digits) that turn the reading into
them, over all rows. Needs python3 with numpy and Pillow, and tesseract.
"""
import argparse
import glob
import json
import os
import random
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

from PIL import Image, ImageDraw, ImageFont

W, H = 2480, 3508
FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
FONTS = ["DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf",
         "DejaVuSansCondensed.ttf", "DejaVuSerif-Bold.ttf"]
MARGIN = 14  # white around a row's crop


def font(name, size):
    path = FONT_DIR + name
    return ImageFont.truetype(path, size) if os.path.exists(path) else ImageFont.load_default()


def row_image(rng):
    """One row of boxes with a digit in each, and its digits."""
    count = rng.randint(5, 12)
    bw, bh = rng.randint(40, 70), rng.randint(50, 80)
    t = rng.choice([1, 1, 2, 2, 3])
    face = font(rng.choice(FONTS), int(bh * rng.uniform(0.7, 0.85)))
    on_line = rng.random() < 0.35  # the digits sit on the bottom line
    im = Image.new("L", (count * bw + t + 2 * MARGIN, bh + t + 2 * MARGIN), 255)
    d = ImageDraw.Draw(im)
    x0, y0 = MARGIN, MARGIN
    d.rectangle([x0, y0, x0 + count * bw + t - 1, y0 + t - 1], fill=0)
    d.rectangle([x0, y0 + bh, x0 + count * bw + t - 1, y0 + bh + t - 1], fill=0)
    for i in range(count + 1):
        d.rectangle([x0 + i * bw, y0, x0 + i * bw + t - 1, y0 + bh + t - 1], fill=0)
    digits = "".join(rng.choice("0123456789") for _ in range(count))
    for i, digit in enumerate(digits):
        left, top, right, bottom = d.textbbox((0, 0), digit, font=face)
        x = x0 + i * bw + t + (bw - t - (right - left)) // 2 - left
        if on_line:
            y = y0 + bh - bottom + rng.randint(0, 1)
        else:
            y = y0 + t + (bh - t - (bottom - top)) // 2 - top
        d.text((x, y), digit, font=face, fill=0)
    angle = rng.uniform(0.4, 2.0) * rng.choice([-1, 1]) if rng.random() < 0.35 else 0.0
    if angle:
        im = im.rotate(angle, resample=Image.NEAREST, expand=True, fillcolor=255)
    return im.point(lambda v: 255 if v >= 128 else 0), digits, angle, on_line


def make(a):
    os.makedirs(a.out, exist_ok=True)
    rng = random.Random(a.seed)
    for p in range(a.pages):
        page = Image.new("L", (W, H), 255)
        rows = []
        y = rng.randint(150, 300)
        while True:
            im, digits, angle, on_line = row_image(rng)
            if y + im.height > H - 150:
                break
            x = rng.randint(150, max(150, W - 150 - im.width))
            page.paste(im, (x, y))
            rows.append({"box": [x, y, x + im.width, y + im.height], "digits": digits,
                         "skew_deg": round(angle, 2), "on_line": on_line})
            y += im.height + rng.randint(60, 160)
        name = "digits_%03d" % p
        page.convert("1").save(os.path.join(a.out, name + ".png"), dpi=(300, 300))
        with open(os.path.join(a.out, name + ".json"), "w") as f:
            json.dump({"rows": rows}, f, indent=1)


def edits(a, b):
    prev = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        cur = [i]
        for j, cb in enumerate(b, 1):
            cur.append(min(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (ca != cb)))
        prev = cur
    return prev[-1]


def tesseract(path):
    done = subprocess.run(["tesseract", path, "stdout", "--psm", "7", "-c",
                           "tessedit_char_whitelist=0123456789"],
                          capture_output=True, text=True, check=False)
    return "".join(c for c in done.stdout if c.isdigit())


def read(a):
    source = a.out_dir or a.pages_dir
    jobs = []
    with tempfile.TemporaryDirectory(prefix="ostrel-digits-") as tmp:
        for meta_path in sorted(glob.glob(os.path.join(a.pages_dir, "*.json"))):
            name = os.path.basename(meta_path)[:-5]
            page = Image.open(os.path.join(source, name + ".png")).convert("L")
            for i, row in enumerate(json.load(open(meta_path))["rows"]):
                crop = os.path.join(tmp, "%s_%02d.png" % (name, i))
                page.crop(tuple(row["box"])).save(crop, dpi=(300, 300))
                jobs.append((crop, row["digits"]))
        with ThreadPoolExecutor(max_workers=2) as pool:
            readings = list(pool.map(tesseract, [crop for crop, _ in jobs]))
    total = sum(len(digits) for _, digits in jobs)
    wrong = sum(min(edits(read, digits), len(digits))
                for read, (_, digits) in zip(readings, jobs))
    rows_right = sum(read == digits for read, (_, digits) in zip(readings, jobs))
    print("%d rows, %d digits: %.1f %% of the digits read right, %d rows read whole"
          % (len(jobs), total, 100.0 * (total - wrong) / max(total, 1), rows_right))


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="command", required=True)
    m = sub.add_parser("make")
    m.add_argument("--out", required=True)
    m.add_argument("--pages", type=int, default=2)
    m.add_argument("--seed", type=int, default=1)
    r = sub.add_parser("read")
    r.add_argument("pages_dir")
    r.add_argument("out_dir", nargs="?")
    a = ap.parse_args()
    make(a) if a.command == "make" else read(a)
    return 0


if __name__ == "__main__":
    sys.exit(main())
