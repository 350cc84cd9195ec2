#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Makes a scanned variant of a set of generated pages (NAME.png with
NAME.truth.png, NAME.frame.png and NAME.rules.png): each page is blurred
(0.5-1.1 px), given grain, cut at a threshold between 0.42 and 0.58 and
sprinkled with a few specks, and its truth masks are carried to the new
pixels, so the scorer reads the new set as it reads the old one.

  scanned_pages.py --src DIR --out DIR [--seed S]
  scanned_pages.py --src DIR --out DIR --grey-out DIR [--seed S] [--pages N]

With --grey-out the page is not cut: the grey page, unevenly lit, with grain
and on some pages in colour (blue handwriting on tinted paper), goes to
--grey-out as a scanner would deliver it, and --out gets the same page cut
without grain or lighting at mid-grey (the ink a binarization should find)
with its truth masks. Removal run on the grey pages is then scored against
that ink. Needs python3 with numpy, scipy and Pillow. The same seed gives the
same pages.
"""
import argparse
import glob
import json
import os
import random

import numpy as np
from PIL import Image
from scipy import ndimage

# Labels a pixel of the new ink takes from the nearest ink of the old page.
CHARS, FRAME, RULES, OTHER = range(4)


def ink(path):
    return np.asarray(Image.open(path).convert("L")) < 128


def save_bits(path, bits):
    Image.fromarray(np.where(bits, 0, 255).astype(np.uint8), "L").convert("1").save(
        path, dpi=(300, 300), optimize=True)


def layers(base):
    """The old page's ink split into the four labels (one each)."""
    page = ink(base + ".png")
    chars = ink(base + ".truth.png") & page
    frame = ink(base + ".frame.png") & page & ~chars
    rules = (ink(base + ".rules.png") if os.path.exists(base + ".rules.png")
             else np.zeros_like(page)) & page & ~chars & ~frame
    other = page & ~chars & ~frame & ~rules
    return page, [chars, frame, rules, other]


def carry_labels(new_ink, parts, sigma):
    """Each new ink pixel takes the label whose blurred old ink is strongest
    there; ink with no old ink near it (grain, specks) is other ink."""
    spread = np.stack([ndimage.gaussian_filter(p.astype(np.float32), sigma + 1.0) for p in parts])
    label = np.argmax(spread, axis=0)
    label[spread.max(axis=0) <= 1e-3] = OTHER
    return [new_ink & (label == k) for k in range(4)]


def specks(rng, shape, count):
    dots = np.zeros(shape, bool)
    h, w = shape
    for _ in range(count):
        r = rng.randint(1, 3)
        y, x = rng.randrange(r, h - r), rng.randrange(r, w - r)
        yy, xx = np.ogrid[-r:r + 1, -r:r + 1]
        dots[y - r:y + r + 1, x - r:x + r + 1] |= yy * yy + xx * xx <= r * r
    return dots


def lighting(rng, shape):
    """Paper brightness over the page: a slope across it and a darker corner,
    from 1 down to 0.55-0.9."""
    h, w = shape
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    angle = rng.uniform(0, 2 * np.pi)
    slope = (np.cos(angle) * xx / w + np.sin(angle) * yy / h)
    slope = (slope - slope.min()) / max(float(np.ptp(slope)), 1e-6)
    cy, cx = rng.choice([0, h]), rng.choice([0, w])
    corner = np.exp(-(((yy - cy) / h) ** 2 + ((xx - cx) / w) ** 2) / 0.15)
    depth = rng.uniform(0.1, 0.45)
    return 1.0 - depth * (0.6 * slope + 0.4 * corner)


def write_set(out, name, page, parts, meta):
    chars, frame, rules, _ = parts
    save_bits(os.path.join(out, name + ".png"), page)
    save_bits(os.path.join(out, name + ".truth.png"), chars)
    save_bits(os.path.join(out, name + ".frame.png"), frame)
    save_bits(os.path.join(out, name + ".rules.png"), rules)
    with open(os.path.join(out, name + ".json"), "w") as f:
        json.dump(meta, f, indent=1)


def scan(base, out, grey_out, rng):
    name = os.path.basename(base)
    old, parts = layers(base)
    profile = ""
    if os.path.exists(base + ".json"):
        profile = json.load(open(base + ".json")).get("profile", "")
    sigma = rng.uniform(0.5, 1.1)
    grain = rng.uniform(0.03, 0.08)
    cover = ndimage.gaussian_filter(old.astype(np.float32), sigma)
    noise = ndimage.gaussian_filter(np.random.default_rng(rng.randrange(1 << 30)).normal(
        0, 1, old.shape).astype(np.float32), 0.6) * grain * 2.0
    meta = {"profile": profile, "blur": round(sigma, 2), "grain": round(grain, 3)}
    if grey_out is None:
        cut = rng.uniform(0.42, 0.58)
        new = (1.0 - cover + noise) < cut
        new |= specks(rng, old.shape, rng.randint(3, 12))
        meta["threshold"] = round(cut, 3)
        write_set(out, name, new, carry_labels(new, parts, sigma), meta)
        return
    new = (1.0 - cover) < 0.5
    write_set(out, name, new, carry_labels(new, parts, sigma), meta)
    light = lighting(rng, old.shape)
    ink_level = rng.uniform(0.05, 0.3)
    grey = light * (1.0 - (1.0 - ink_level) * cover) + noise
    colour = rng.random() < 0.5
    meta.update(ink_level=round(ink_level, 2), colour=colour)
    if colour:
        # Blue pen on slightly yellow paper, the print in dark grey.
        pen = ndimage.gaussian_filter(parts[CHARS].astype(np.float32), sigma)
        paper = np.array([1.0, 0.97, 0.88], np.float32)
        blue = np.array([0.25, 0.4, 0.85], np.float32) + rng.uniform(0, 0.15)
        rgb = grey[..., None] * paper
        shade = light[..., None] * blue + noise[..., None]
        rgb = rgb * (1 - pen[..., None]) + shade * pen[..., None]
        pixels = (np.clip(rgb, 0, 1) * 255 + 0.5).astype(np.uint8)
        Image.fromarray(pixels, "RGB").save(os.path.join(grey_out, name + ".png"), dpi=(300, 300))
    else:
        pixels = (np.clip(grey, 0, 1) * 255 + 0.5).astype(np.uint8)
        Image.fromarray(pixels, "L").save(os.path.join(grey_out, name + ".png"), dpi=(300, 300))
    with open(os.path.join(out, name + ".json"), "w") as f:
        json.dump(meta, f, indent=1)


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--src", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--grey-out")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--pages", type=int, help="only the first N pages of --src")
    a = ap.parse_args()
    pages = sorted(p[:-4] for p in glob.glob(os.path.join(a.src, "*.png"))
                   if os.path.basename(p).count(".") == 1)
    if not pages:
        raise SystemExit("no pages in " + a.src)
    pages = pages[:a.pages] if a.pages else pages
    os.makedirs(a.out, exist_ok=True)
    if a.grey_out:
        os.makedirs(a.grey_out, exist_ok=True)
    for i, base in enumerate(pages):
        scan(base, a.out, a.grey_out, random.Random(a.seed * 1000 + i))


if __name__ == "__main__":
    main()
