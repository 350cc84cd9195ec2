#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Generates 1-bit A4 pages (300 dpi) that hold no rows of character boxes:
ruled tables, ruled grids, underlined fields, check-box pairs, field
rectangles, signature panels and printed text. A removal should leave them
as they are; `score.py realset` counts the ink it took.

  negative_pages.py --out DIR [--pages N] [--seed S]

Needs python3 with numpy and Pillow. The same seed gives the same pages.
"""
import argparse
import os
import random

from PIL import Image, ImageDraw, ImageFont

W, H = 2480, 3508
FONT_PATHS = ["/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
              "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"]
WORDS = ("account date total amount name address signature code payment reference "
         "number order item quantity price customer period tax office street city "
         "country phone remarks approved checked balance invoice").split()


def font(rng, size):
    path = rng.choice([p for p in FONT_PATHS if os.path.exists(p)] or [None])
    return ImageFont.truetype(path, size) if path else ImageFont.load_default()


def words(rng, n):
    return " ".join(rng.choice(WORDS) for _ in range(n))


def hline(d, x0, x1, y, t):
    d.rectangle([x0, y, x1, y + t - 1], fill=0)


def vline(d, x, y0, y1, t):
    d.rectangle([x, y0, x + t - 1, y1], fill=0)


def table(d, rng, x0, y0, max_w, max_h):
    """A ruled table: a header row and body rows, columns of mixed widths."""
    rh = rng.randint(36, 80)
    t = rng.choice([1, 2, 2, 3])
    ncols = rng.randint(2, 7)
    widths = [rng.randint(int(1.7 * rh), 7 * rh) for _ in range(ncols)]
    scale = min(1.0, max_w / sum(widths))
    widths = [max(int(w * scale), int(1.7 * rh)) for w in widths]
    nrows = max(2, min(rng.randint(3, 16), max_h // rh))
    xs = [x0]
    for w in widths:
        xs.append(xs[-1] + w)
    if xs[-1] >= W - 40:
        return y0
    f = font(rng, max(14, rh // 2 - 4))
    for r in range(nrows + 1):
        hline(d, x0, xs[-1], y0 + r * rh, t if r not in (0, 1) else t + rng.choice([0, 1]))
    inner = rng.random() < 0.8  # some tables have no inner verticals in the body
    for i, x in enumerate(xs):
        if inner or i in (0, len(xs) - 1):
            vline(d, x, y0, y0 + nrows * rh, t)
        else:
            vline(d, x, y0, y0 + rh, t)
    for r in range(nrows):
        for c in range(ncols):
            if rng.random() < 0.75:
                text = words(rng, rng.randint(1, 3)) if r == 0 or rng.random() < 0.5 \
                    else str(rng.randint(1, 99999))
                d.text((xs[c] + 8, y0 + r * rh + (rh - f.size) // 2), text[: widths[c] // (f.size // 2 + 1)],
                       font=f, fill=0)
    return y0 + nrows * rh


def grid(d, rng, x0, y0, max_w, max_h):
    """A ruled grid: equal rows, wide equal columns, optional thicker frame."""
    rh = rng.randint(30, 70)
    cw = rng.randint(int(2.0 * rh), int(5 * rh))
    ncols = max(2, min(max_w // cw, rng.randint(3, 10)))
    nrows = max(3, min(max_h // rh, rng.randint(4, 20)))
    t = rng.choice([1, 1, 2])
    for r in range(nrows + 1):
        hline(d, x0, x0 + ncols * cw, y0 + r * rh, t)
    for c in range(ncols + 1):
        vline(d, x0 + c * cw, y0, y0 + nrows * rh, t + (1 if c in (0, ncols) and rng.random() < 0.5 else 0))
    return y0 + nrows * rh


def underlined_fields(d, rng, x0, y0, max_w, max_h):
    """Labels followed by underlines, some with text written on them."""
    f = font(rng, rng.randint(24, 36))
    y = y0
    gap = rng.randint(60, 110)
    while y + gap < y0 + max_h:
        x = x0
        while x < x0 + max_w - 300:
            label = words(rng, 1).capitalize() + ":"
            d.text((x, y - f.size), label, font=f, fill=0)
            lx = x + int(f.getlength(label)) + 10
            length = rng.randint(200, 800)
            if lx + length > x0 + max_w:
                break
            hline(d, lx, lx + length, y + 4, rng.choice([1, 2, 3]))
            if rng.random() < 0.5:
                d.text((lx + 10, y - f.size + 2), words(rng, rng.randint(1, 3)), font=f, fill=0)
            x = lx + length + rng.randint(40, 120)
        y += gap
    return y


def check_boxes(d, rng, x0, y0, max_w, max_h):
    """Pairs of check boxes with labels ("yes" / "no")."""
    f = font(rng, 28)
    s = rng.randint(26, 44)
    y = y0
    for _ in range(rng.randint(2, 6)):
        x = x0
        for label in ("yes", "no"):
            d.rectangle([x, y, x + s, y + s], outline=0, width=rng.choice([1, 2, 3]))
            if rng.random() < 0.3:
                d.line([x + 4, y + 4, x + s - 4, y + s - 4], fill=0, width=3)
            d.text((x + s + 10, y), label, font=f, fill=0)
            x += s + 120
        d.text((x + 20, y), words(rng, 4), font=f, fill=0)
        y += s + rng.randint(30, 60)
    return y


def panels(d, rng, x0, y0, max_w, max_h):
    """Field rectangles and signature panels: wide boxes, a label inside."""
    f = font(rng, 26)
    y = y0
    x = x0
    for _ in range(rng.randint(2, 4)):
        h = rng.randint(80, 260)
        w = rng.randint(max(3 * h, 400), min(max_w, 3 * h + 900))
        if x + w > x0 + max_w:
            x = x0
            y += h + 50
        d.rectangle([x, y, x + w, y + h], outline=0, width=rng.choice([1, 2, 3]))
        d.text((x + 10, y + 8), words(rng, 2), font=f, fill=0)
        x += w + 60
    return y + 300


def text_block(d, rng, x0, y0, max_w, max_h):
    f = font(rng, rng.randint(24, 40))
    y = y0
    for _ in range(rng.randint(3, 9)):
        d.text((x0, y), words(rng, rng.randint(5, 12)), font=f, fill=0)
        y += int(f.size * 1.5)
    return y


BLOCKS = [table, table, grid, underlined_fields, check_boxes, panels, text_block]


def page(rng):
    im = Image.new("L", (W, H), 255)
    d = ImageDraw.Draw(im)
    y = rng.randint(120, 250)
    while y < H - 500:
        block = rng.choice(BLOCKS)
        x0 = rng.randint(120, 300)
        y = block(d, rng, x0, y, W - x0 - 150, min(H - 200 - y, 1200)) + rng.randint(80, 200)
    return turned_1bit(im, rng, 0.6, 1.5)


def turned_1bit(im, rng, chance, most):
    """The drawn grey page, turned by up to `most` degrees either way on
    `chance` of the pages, as a 1-bit image."""
    angle = rng.uniform(-most, most) if rng.random() < chance else 0.0
    if angle:
        im = im.rotate(angle, resample=Image.NEAREST, fillcolor=255)
    return im.point(lambda v: 255 if v >= 128 else 0).convert("1")


def write_pages(description, page, prefix):
    """A page generator's command line: writes --pages pages of `page(rng)`
    as PREFIX_NNN.png into --out."""
    ap = argparse.ArgumentParser(description=description,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", required=True)
    ap.add_argument("--pages", type=int, default=8)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    rng = random.Random(a.seed)
    for i in range(a.pages):
        page(rng).save(os.path.join(a.out, "%s_%03d.png" % (prefix, i)))


if __name__ == "__main__":
    write_pages(__doc__, page, "neg")
